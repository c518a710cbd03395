#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Pointer.h"

namespace pinfall {

// A scripted pointer: events at game times, replayed frame by frame, so that a run with the
// same seed, scene and timeline repeats exactly. Text form, one event a line:
//
//   # comment
//   0.50 down 270 300
//   0.60 move 370 300
//   1.20 up   370 300
class PointerTimeline : public PointerSource {
  public:
    enum class Action { Down, Move, Up };
    struct Event {
        double time;
        Action action;
        Vec2 position;
    };

    // Timeline files larger than this are refused before they are read.
    static constexpr std::size_t kMaxBytes = 64u * 1024u * 1024u;

    PointerTimeline() = default;
    explicit PointerTimeline(std::vector<Event> events);

    // Parses the text form; on a bad line returns false and sets `error` to
    // "line N: what is wrong".
    static bool Parse(std::string_view text, PointerTimeline& out, std::string& error);

    void Add(double time, Action action, Vec2 position);
    void Poll(double now, Pointer& pointer) override;
    bool Finished() const { return next_ >= events_.size(); }
    const std::vector<Event>& Events() const { return events_; }

  private:
    std::vector<Event> events_;
    std::size_t next_ = 0;
};

}  // namespace pinfall
