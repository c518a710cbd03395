#pragma once

#include <span>

#include "platform/animation/FigurePose.h"
#include "platform/core/Math.h"

namespace pinfall {

class MeshRenderer;

// The joints of the game's figures, one unit tall with the feet at the origin, facing +z:
// how far each limb turns for a pose at a moment, and where that puts the hands. The renderer
// draws the figure from these, and the animation system moves a figure's hand point to the
// drawn hand, so whatever the hand holds goes where the arm takes it.
class FigureRig {
  public:
    // The skeleton, in figure units.
    static constexpr Vec3 kHip{0.0f, 0.45f, 0.0f};
    static constexpr float kShoulderY = 0.76f;
    static constexpr float kShoulderX = 0.19f;
    static constexpr float kArmLength = 0.34f;
    static constexpr float kLegLength = 0.45f;

    // How far the arms and legs go, in degrees, plus the upper body's lean and lift.
    struct Joints {
        float leftArmForward = 4.0f;
        float leftArmOut = 6.0f;
        float rightArmForward = 4.0f;
        float rightArmOut = 6.0f;
        float leftLeg = 0.0f;
        float rightLeg = 0.0f;
        float lean = 0.0f;
        float headNod = 0.0f;
        float lift = 0.0f;  // the whole figure up (a jump; down in a lunge), figure units
        float sink = 0.0f;  // the upper body down (sitting)
        float bob = 0.0f;   // the upper body up with each step
    };

    // The joints of `state`'s pose at its moment.
    static Joints Pose(const FigureState& state);
    // The upper body's placement: leaning about the hips, lifted, bobbing and sinking.
    static Mat4 UpperBody(const Joints& joints);
    // Where a shoulder (side -1 left, +1 right) sits, in figure space.
    static Mat4 Shoulder(const Joints& joints, float side);
    // The turn of a limb from its joint: `forward` degrees toward +z, `outward` away from the
    // body on `side`.
    static Quat LimbTurn(float forward, float outward, float side);
    // The centre of a hand (side -1 left, +1 right), in figure space.
    static Vec3 Hand(const Joints& joints, float side);
    // Midway between the hands in the Carry pose, in figure space.
    static Vec3 CarryPoint();
    // The swing's values at `time` (0 to 1): a smooth curve through the keys, still at the
    // first and the last; the first key before it and the last after.
    static SwingKey SwingAt(std::span<const SwingKey> keys, float time);
    // How tall a figure stands in world units: its visual's height.
    static float Height(const MeshRenderer* visual);
};

}  // namespace pinfall
