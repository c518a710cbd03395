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
    Vec2 Position() const { return position_; }

    // Fed by the frame loop from a PointerSource before the frame's hooks.
    void BeginFrame() { wentDown_ = cameUp_ = false; }
    void Press(Vec2 at) {
        position_ = at;
        if (!held_) {
            held_ = true;
            wentDown_ = true;
        }
    }
    void MoveTo(Vec2 at) { position_ = at; }
    void Release(Vec2 at) {
        position_ = at;
        if (held_) {
            held_ = false;
            cameUp_ = true;
        }
    }

  private:
    bool wentDown_ = false;
    bool held_ = false;
    bool cameUp_ = false;
    Vec2 position_;
};

// Where pointer events come from: the window's mouse and touches, or a scripted timeline.
class PointerSource {
  public:
    virtual ~PointerSource() = default;
    // Applies every event up to game time `now` to `pointer`.
    virtual void Poll(double now, Pointer& pointer) = 0;
};

}  // namespace pinfall
