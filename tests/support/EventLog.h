#pragma once

#include <cstddef>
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

    // Keeps the event.
    void OnGameEvent(const GameEvent& event) override { events.push_back(event); }
    // How many of `kind` it heard.
    std::size_t Count(GameEventKind kind) const {
        std::size_t n = 0;
        for (const GameEvent& event : events) {
            n += event.kind == kind ? 1 : 0;
        }
        return n;
    }

    // Every event heard, in order.
    std::vector<GameEvent> events;

  private:
    Scene& scene_;
};

}  // namespace pinfall::test
