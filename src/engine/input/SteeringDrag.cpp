/*
 * Turns held keys and a stick's tilt into a drag of the pointer. SetKey and SetStick only store
 * state; Apply asks Direction for the result and presses, moves or releases accordingly, with
 * dragging_ telling its own drag from someone else's hold.
 */
#include "engine/input/SteeringDrag.h"

#include <cmath>
#include <stdexcept>

#include "platform/ui/Screen.h"

namespace pinfall {

namespace {
// In the order of the Key enum, since both lookups cast between a key and its index here.
constexpr std::array<std::string_view, SteeringDrag::kKeyCount> kKeyNames = {
    "w", "a", "s", "d", "left", "right", "up", "down"};
// At full tilt the drag reaches this much past the full-speed drag, so that rounding in the
// game's length never leaves full tilt a hair short of full speed.
constexpr float kFullTiltOvershoot = 1.01f;
// Slightly under 1, because a normalised diagonal can round to a length just short of it.
constexpr float kFullTiltLength = 0.9999f;
}  // namespace

std::string_view SteeringDrag::KeyName(Key key) {
    return kKeyNames[static_cast<std::size_t>(key)];
}

bool SteeringDrag::KeyNamed(std::string_view name, Key& key) {
    for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
        if (kKeyNames[i] == name) {
            key = static_cast<Key>(i);
            return true;
        }
    }
    return false;
}

Vec2 SteeringDrag::Direction() const {
    const auto held = [this](Key a, Key b) { return IsKeyHeld(a) || IsKeyHeld(b); };
    const float x =
        (held(Key::D, Key::Right) ? 1.0f : 0.0f) - (held(Key::A, Key::Left) ? 1.0f : 0.0f);
    const float y = (held(Key::W, Key::Up) ? 1.0f : 0.0f) - (held(Key::S, Key::Down) ? 1.0f : 0.0f);
    if (x != 0.0f || y != 0.0f) {
        return Vec2{x, y} * (1.0f / std::sqrt(x * x + y * y));
    }
    const float tilt = stick_.Length();
    // Written as a negation so that a NaN tilt also counts as none.
    if (!(tilt > kStickDeadZone)) {
        return {};
    }
    // Stretches what lies past the dead zone: a tilt of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5.
    const float length = std::fmin(1.0f, (tilt - kStickDeadZone) / (1.0f - kStickDeadZone));
    return stick_ * (length / tilt);
}

void SteeringDrag::Apply(Pointer& pointer, int width, int height) {
    const Vec2 direction = Direction();
    const float length = direction.Length();
    if (dragging_ && !pointer.IsHeld()) {
        // Let go by someone else (a timeline's up line): steer afresh.
        dragging_ = false;
    }
    if (!dragging_) {
        if (length == 0.0f || pointer.IsHeld()) {
            return;
        }
        if (fullDrag_ <= 0.0f) {
            throw std::logic_error("the direction keys steer, but no full-speed drag was set");
        }
        dragging_ = true;
        pointer.Press({static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f}, true);
        return;
    }
    if (length == 0.0f) {
        dragging_ = false;
        pointer.Release(pointer.Position());
        return;
    }
    const float radius = fullDrag_ * Screen::ScaleFactorFor(width, height) *
                         (length >= kFullTiltLength ? kFullTiltOvershoot : 1.0f);
    // Measured from the press, not the current centre, so a resize during the drag does not shift
    // its origin.
    pointer.MoveTo(pointer.PressPosition() + direction * radius);
}

}  // namespace pinfall
