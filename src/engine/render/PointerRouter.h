#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Pointer.h"

namespace pinfall {

// Turns the window's mouse and touch events into the game's one pointer. Whichever device
// presses first owns the pointer until it lets go; the other device is ignored meanwhile,
// so a touch and a mouse never fight. Positions arrive in drawable pixels, origin
// bottom-left. Also spots a two-finger tap, the touch way to toggle the statistics overlay.
class PointerRouter : public PointerSource {
  public:
    void MouseDown(Vec2 at);
    void MouseMove(Vec2 at);
    void MouseUp(Vec2 at);
    // `realSeconds` is the real time of the event, for the two-finger tap.
    void FingerDown(std::int64_t finger, Vec2 at, double realSeconds);
    void FingerMove(std::int64_t finger, Vec2 at);
    void FingerUp(std::int64_t finger, Vec2 at, double realSeconds);
    // Lets go of the pointer where it is (the window lost focus mid-drag).
    void Cancel();

    // True once after two fingers touched and lifted quickly without dragging.
    bool TakeTwoFingerTap();

    void Poll(double now, Pointer& pointer) override;

  private:
    enum class Device { None, Mouse, Touch };
    enum class Action { Press, Move, Release };
    struct Event {
        Action action;
        Vec2 at;
    };
    struct Finger {
        std::int64_t id;
        Vec2 start;
    };

    void Queue(Action action, Vec2 at);

    std::vector<Event> events_;
    Device owner_ = Device::None;
    std::int64_t ownerFinger_ = 0;
    Vec2 last_;

    // Two-finger tap tracking: the fingers on the glass and whether the gesture still counts.
    std::vector<Finger> fingers_;
    bool tapCandidate_ = false;
    double tapStart_ = 0.0;
    bool tapPending_ = false;
};

}  // namespace pinfall
