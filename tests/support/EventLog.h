#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/GameEvents.h"
#include "platform/core/Scene.h"

namespace pinfall::test {

// Hears a scene's announcements for as long as it lives and keeps them in order.
class EventLog : public GameEventListener {
  public:
    explicit EventLog(Scene& scene) : scene_(scene) { scene_.Events().Subscribe(*this); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;
    ~EventLog() override { scene_.Events().Unsubscribe(*this); }

    void OnGameEvent(const GameEvent& event) override {
        events.push_back(event);
        frames.push_back(scene_.GetTime().frameCount);
    }
    std::size_t Count(GameEventKind kind) const {
        std::size_t n = 0;
        for (const GameEvent& event : events) {
            n += event.kind == kind ? 1 : 0;
        }
        return n;
    }
    void Clear() {
        events.clear();
        frames.clear();
    }

    std::vector<GameEvent> events;
    std::vector<std::uint64_t> frames;  // the frame count at each, in step

  private:
    Scene& scene_;
};

}  // namespace pinfall::test
