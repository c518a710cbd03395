#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/input/SteeringDrag.h"
#include "platform/core/Math.h"
#include "platform/core/Pointer.h"

namespace pinfall {

class Screen;
class TimelineRecorder;

// Turns the window's mouse and touch events into the game's one pointer. Whichever device
// presses first owns the pointer until it lets go; the other device is ignored meanwhile,
// so a touch and a mouse never fight. Positions arrive in drawable pixels, origin
// bottom-left. The direction keys and a gamepad's stick steer the pointer as a drag of their
// own (SteeringDrag), owning it like a third device. Also spots a two-finger tap, the touch
// way to toggle the statistics overlay. With a recorder, what each frame applied is recorded.
class PointerRouter : public PointerSource {
  public:
    void MouseDown(Vec2 at);
    void MouseMove(Vec2 at);
    void MouseUp(Vec2 at);
    // `realSeconds` is the real time of the event, for the two-finger tap.
    void FingerDown(std::int64_t finger, Vec2 at, double realSeconds);
    void FingerMove(std::int64_t finger, Vec2 at);
    void FingerUp(std::int64_t finger, Vec2 at, double realSeconds);
    void KeyDown(SteeringDrag::Key key);
    void KeyUp(SteeringDrag::Key key);
    // The stick's tilt, x right and y up, each -1 to 1; only its latest value counts.
    void StickMoved(Vec2 tilt);
    // Lets go of the pointer where it is, and of the keys and the stick (the window lost
    // focus mid-drag).
    void Cancel();
    // The keys and the stick steer a drag of `fullDragReferencePixels` at full speed, measured
    // on `screen`; also the size a recording notes.
    void SetSteering(const Screen* screen, float fullDragReferencePixels);
    // Records each frame's input into `recorder` (null: none).
    void SetRecorder(TimelineRecorder* recorder) { recorder_ = recorder; }
    // Asks `claim` about each press that would take the pointer: a press it takes (a button
    // drawn over the game) never reaches the game, nor do the moves and the release of that
    // mouse button or finger. Empty: every press is the game's.
    void SetPressClaim(std::function<bool(Vec2)> claim) { claim_ = std::move(claim); }
    // True while the keys or the stick are steering the pointer.
    bool IsSteering() const { return steering_.IsDragging(); }

    // True once after two fingers touched and lifted quickly without dragging.
    bool TakeTwoFingerTap();

    void Poll(double now, Pointer& pointer) override;

  private:
    // Claimed: a mouse button or finger whose press the claim took, until it lets go.
    enum class Device { None, Mouse, Touch, ClaimedMouse, ClaimedTouch };
    enum class Action { Press, Move, Release, KeyDown, KeyUp, LetGoOfKeys };
    struct Event {
        Action action;
        Vec2 at;
        SteeringDrag::Key key = SteeringDrag::Key::W;
    };
    struct Finger {
        std::int64_t id;
        Vec2 start;
    };

    void Queue(Action action, Vec2 at);
    void SetKey(double now, SteeringDrag::Key key, bool held);
    bool SteeringOwns() const { return steering_.IsDragging(); }
    bool Claims(Vec2 at) const { return claim_ && claim_(at); }

    std::vector<Event> events_;
    SteeringDrag steering_;
    Vec2 stickTilt_;
    const Screen* screen_ = nullptr;
    TimelineRecorder* recorder_ = nullptr;
    std::function<bool(Vec2)> claim_;
    int recordedWidth_ = 0;
    int recordedHeight_ = 0;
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
