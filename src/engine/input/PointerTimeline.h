#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/SteeringDrag.h"
#include "platform/core/Pointer.h"

namespace pinfall {

class Screen;

// A scripted pointer: events at game times, replayed frame by frame, so that a run with the
// same seed, scene and timeline repeats exactly. Text form, one event a line:
//
//   # comment
//   0.50 down 270 300
//   0.60 move 370 300
//   1.20 up   370 300
//
// and, as a window's recording writes them (see docs/command-line.md): direction keys
// (`0.5 key-down d`, `0.9 key-up d`), a gamepad's stick (`0.5 stick 0.7 -0.2`), the screen's
// size (`0 size 540 960`) and the window's frame steps (`frame 0.0166`, one a frame, in order).
class PointerTimeline : public PointerSource {
  public:
    enum class Action { Down, Move, Up, KeyDown, KeyUp, Stick, Size };
    struct Event {
        double time;
        Action action;
        Vec2 position;  // the pointer's, or the stick's tilt
        SteeringDrag::Key key = SteeringDrag::Key::W;
        int width = 0;  // a size line's
        int height = 0;
    };

    // Timeline files larger than this are refused before they are read.
    static constexpr std::size_t kMaxBytes = 64u * 1024u * 1024u;
    // The widest or tallest screen a size line may give, in pixels.
    static constexpr int kMaxScreenSide = 16384;

    PointerTimeline() = default;
    explicit PointerTimeline(std::vector<Event> events);

    // Parses the text form; on a bad line returns false and sets `error` to
    // "line N: what is wrong".
    static bool Parse(std::string_view text, PointerTimeline& out, std::string& error);

    void Add(double time, Action action, Vec2 position);
    void Add(const Event& event);
    // Key and stick lines steer a drag of `fullDragReferencePixels` at full speed on `screen`
    // (540 x 960 when null); size lines resize the game's screen through `resize`. A timeline
    // with such lines and no steering stops the run with a wiring fault.
    void SetSteering(const Screen* screen, float fullDragReferencePixels,
                     std::function<void(int, int)> resize);
    void Poll(double now, Pointer& pointer) override;
    bool Finished() const { return next_ >= events_.size(); }
    const std::vector<Event>& Events() const { return events_; }
    // The window's frame steps in real seconds, in order, when the timeline is a recording.
    const std::vector<float>& FrameSteps() const { return frameSteps_; }

  private:
    std::vector<Event> events_;
    std::vector<float> frameSteps_;
    std::size_t next_ = 0;
    SteeringDrag steering_;
    const Screen* screen_ = nullptr;
    std::function<void(int, int)> resize_;
};

}  // namespace pinfall
