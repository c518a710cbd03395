#pragma once

#include "platform/core/Math.h"

namespace pinfall {

// The one pointer (a touch or the primary mouse button), as seen during one frame.
// Positions are in drawable pixels with the origin bottom-left.
class Pointer {
  public:
    bool WentDown() const { return wentDown_; }
    bool IsHeld() const { return held_; }
    bool CameUp() const { return cameUp_; }
    // Held by the direction keys or a gamepad's stick, not by a finger or the mouse: the
    // screen draws no joystick for such a drag.
    bool IsSteered() const { return steered_; }
    Vec2 Position() const { return position_; }
    // Where the current (or the last) press began: the centre of a drag.
    Vec2 PressPosition() const { return pressPosition_; }
    // Game time at which the first press was released (the first drag ended), or below 0
    // while there has been none; hints about dragging fade from then.
    double FirstReleaseTime() const { return firstReleaseTime_; }

    // Fed by the frame loop from a PointerSource before the frame's hooks; `now` is the
    // frame's game time.
    void BeginFrame(double now = 0.0) {
        wentDown_ = cameUp_ = false;
        now_ = now;
    }
    // `steered`: the press comes from the direction keys or a stick (see IsSteered).
    void Press(Vec2 at, bool steered = false) {
        position_ = at;
        if (!held_) {
            held_ = true;
            wentDown_ = true;
            pressPosition_ = at;
            steered_ = steered;
        }
    }
    void MoveTo(Vec2 at) { position_ = at; }
    void Release(Vec2 at) {
        position_ = at;
        if (held_) {
            held_ = false;
            cameUp_ = true;
            if (firstReleaseTime_ < 0.0) {
                firstReleaseTime_ = now_;
            }
        }
    }

  private:
    bool wentDown_ = false;
    bool held_ = false;
    bool cameUp_ = false;
    bool steered_ = false;
    Vec2 position_;
    Vec2 pressPosition_;
    double now_ = 0.0;
    double firstReleaseTime_ = -1.0;
};

// Where pointer events come from: the window's mouse and touches, or a scripted timeline.
class PointerSource {
  public:
    virtual ~PointerSource() = default;
    // Applies every event up to game time `now` to `pointer`.
    virtual void Poll(double now, Pointer& pointer) = 0;
};

}  // namespace pinfall
