#pragma once

#include <array>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/Pointer.h"

namespace pinfall {

// The direction keys (WASD and the arrows) and a gamepad's left stick, turned into a drag of
// the one pointer, so that the game walks the figure by them exactly as by a finger: a press
// at the screen's centre, then the pointer held at the centre plus the direction times the
// drag at full speed, and a release when the keys and the stick are let go. The window's
// router and a replayed timeline both steer through one of these.
class SteeringDrag {
  public:
    // The physical keys, by their place on a US keyboard (W is Z on a French one).
    enum class Key { W, A, S, D, Left, Right, Up, Down };
    static constexpr int kKeyCount = 8;
    // Stick tilts up to this far from the centre count as none: worn pads rest off centre.
    static constexpr float kStickDeadZone = 0.2f;

    // The name a timeline uses for `key` ("w", "left", ...), and back; false for another word.
    static std::string_view KeyName(Key key);
    static bool KeyNamed(std::string_view name, Key& key);

    // The drag at full speed in reference pixels (see Screen); the game's constant.
    void SetFullDrag(float fullDragReferencePixels) { fullDrag_ = fullDragReferencePixels; }
    bool IsKeyHeld(Key key) const { return keys_[static_cast<int>(key)]; }
    void SetKey(Key key, bool held) { keys_[static_cast<int>(key)] = held; }
    Vec2 Stick() const { return stick_; }
    // The stick's tilt, x to the right and y up, each from -1 to 1.
    void SetStick(Vec2 tilt) { stick_ = tilt; }
    // Where the figure is steered: the held keys' direction, normalised (two keys at once walk
    // a diagonal at full speed, opposite keys cancel), or else the stick's tilt beyond its
    // dead zone, stretched so that full tilt is length 1. Length 0 to 1, y up.
    Vec2 Direction() const;
    // True while this steering holds the pointer.
    bool IsDragging() const { return dragging_; }

    // Presses, moves or releases `pointer` to follow Direction() on a screen of `width` x
    // `height` pixels. A pointer held by a finger or the mouse is left alone; the steering
    // takes over once it is let go. The press frame does not move (the game takes the press
    // position as the drag's centre), as with a finger.
    void Apply(Pointer& pointer, int width, int height);

  private:
    std::array<bool, kKeyCount> keys_{};
    Vec2 stick_;
    float fullDrag_ = 0.0f;
    bool dragging_ = false;
};

}  // namespace pinfall
