#include "engine/animation/FigureRig.h"

#include <cmath>

#include "platform/core/FloatMaths.h"
#include "platform/ui/MeshRenderer.h"

namespace pinfall {

namespace {

constexpr float kPi = 3.14159265f;
// The Carry pose's arms: forward and inward (degrees) so the hands hold the column's lowest
// item at its sides, where the scenes put the hand point (about 0.6 of the height up and a
// quarter of it in front).
constexpr float kCarryForward = 47.0f;
constexpr float kCarryOut = -6.0f;
// The throw's lunge at its deepest: the front leg forward and the back one behind (degrees),
// and the free arm out for balance.
constexpr float kLungeFrontLeg = 45.0f;
constexpr float kLungeBackLeg = 40.0f;
constexpr float kLungeFreeArmOut = 45.0f;
// A figure without a visual to measure stands this tall.
constexpr float kDefaultHeight = 1.8f;

float Ease(float t) {
    t = Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

// The rate of change at key `i` of the values `value` picks, per unit of time: from the keys
// either side of it, zero at the ends so the swing starts and ends at rest.
template <class Pick>
float Slope(std::span<const SwingKey> keys, std::size_t i, Pick value) {
    if (i == 0 || i + 1 >= keys.size()) {
        return 0.0f;
    }
    return (value(keys[i + 1]) - value(keys[i - 1])) / (keys[i + 1].time - keys[i - 1].time);
}

}  // namespace

SwingKey FigureRig::SwingAt(std::span<const SwingKey> keys, float time) {
    if (keys.empty()) {
        return SwingKey{.time = time};
    }
    if (time <= keys.front().time) {
        return {time, keys.front().arm, keys.front().out, keys.front().lean, keys.front().lunge};
    }
    std::size_t next = 1;
    while (next < keys.size() && keys[next].time < time) {
        ++next;
    }
    if (next == keys.size()) {
        return {time, keys.back().arm, keys.back().out, keys.back().lean, keys.back().lunge};
    }
    // A cubic through the two keys either side of `time` with the slopes of their neighbours:
    // the arm keeps its speed through a key instead of stopping at each.
    const std::size_t before = next - 1;
    const float span = keys[next].time - keys[before].time;
    const float s = (time - keys[before].time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    const auto curve = [&](auto value) {
        return h00 * value(keys[before]) + h10 * span * Slope(keys, before, value) +
               h01 * value(keys[next]) + h11 * span * Slope(keys, next, value);
    };
    return {time, curve([](const SwingKey& k) { return k.arm; }),
            curve([](const SwingKey& k) { return k.out; }),
            curve([](const SwingKey& k) { return k.lean; }),
            Clamp01(curve([](const SwingKey& k) { return k.lunge; }))};
}

FigureRig::Joints FigureRig::Pose(const FigureState& state) {
    const float move = Clamp01(state.stride);
    const float t = Clamp01(state.normalizedTime);
    const float swing = Sin(state.walkPhase) * move;
    Joints a;
    a.leftArmForward += 32.0f * swing;
    a.rightArmForward -= 32.0f * swing;
    a.leftLeg = -28.0f * swing;
    a.rightLeg = 28.0f * swing;
    a.bob = std::fabs(Sin(state.walkPhase)) * 0.025f * move;

    switch (state.pose) {
        case FigurePose::Idle:
        case FigurePose::Walk:
            break;
        case FigurePose::Carry:
            // Both hands forward at the sides of the carried column.
            a.leftArmForward = a.rightArmForward = kCarryForward;
            a.leftArmOut = a.rightArmOut = kCarryOut;
            break;
        case FigurePose::TakeBall:
        case FigurePose::PickUp: {
            // Bend over and reach for the rack or the counter, halfway through the clip.
            const float reach = Sin(t * kPi);
            // Arms are posed relative to the leaning body: lean plus the reach forward.
            a.lean = 40.0f * reach;
            a.leftArmForward = a.rightArmForward = 25.0f + 60.0f * reach;
            a.leftArmOut = a.rightArmOut = 2.0f;
            break;
        }
        case FigurePose::Throw: {
            // The throwing arm and the lean follow the state's swing; the legs step into the
            // lunge with it, the hips going down so that the feet stay on the floor. Nothing
            // here follows the walk's phase, so the hand point placed by the animator, which
            // does not know that phase, stays on the drawn hand.
            const SwingKey key = SwingAt(state.swing, t);
            a.rightArmForward = key.arm;
            a.rightArmOut = key.out;
            a.lean = key.lean;
            a.leftArmForward = 25.0f;
            a.leftArmOut = kLungeFreeArmOut * key.lunge + 10.0f;
            a.leftLeg = kLungeFrontLeg * key.lunge;
            a.rightLeg = -kLungeBackLeg * key.lunge;
            a.lift = -kLegLength * (1.0f - Cos(kLungeBackLeg * key.lunge * kDegToRad));
            a.bob = 0.0f;
            break;
        }
        case FigurePose::Bad:
            // Slumped: head down, arms hanging a little forward.
            a.lean = 18.0f;
            a.headNod = 30.0f;
            a.leftArmForward = a.rightArmForward = 12.0f;
            a.leftArmOut = a.rightArmOut = 2.0f;
            break;
        case FigurePose::SoClose:
            // Hands on the head: nearly.
            a.leftArmForward = a.rightArmForward = 150.0f;
            a.leftArmOut = a.rightArmOut = 35.0f;
            a.headNod = -10.0f + 8.0f * Sin(t * 4.0f * kPi);
            break;
        case FigurePose::Strike:
            // Both arms up, jumping.
            a.leftArmForward = a.rightArmForward = 170.0f;
            a.leftArmOut = a.rightArmOut = 25.0f;
            a.lift = 0.09f * std::fabs(Sin(t * 3.0f * kPi));
            break;
        case FigurePose::HandOver:
            // Hands held out forward, offering.
            a.leftArmForward = a.rightArmForward = 85.0f;
            a.leftArmOut = a.rightArmOut = -8.0f;
            a.lean = 10.0f * Sin(t * kPi);
            break;
        case FigurePose::CashGesture:
            // One hand out over the till, waving the notes.
            a.rightArmForward = 100.0f;
            a.rightArmOut = 12.0f + 18.0f * Sin(t * 4.0f * kPi);
            a.leftArmForward = 55.0f;
            break;
        case FigurePose::Sit:
            a.leftLeg = a.rightLeg = 85.0f;
            a.sink = 0.2f;
            a.leftArmForward = a.rightArmForward = 45.0f;
            break;
        case FigurePose::Eat:
            // Seated, the right hand going up to the mouth and back once a loop.
            a.leftLeg = a.rightLeg = 85.0f;
            a.sink = 0.2f;
            a.leftArmForward = 45.0f;
            a.rightArmForward = 45.0f + 95.0f * Sin(t * kPi);
            a.rightArmOut = -10.0f;
            a.headNod = 8.0f * Sin(t * kPi);
            break;
        case FigurePose::StandUp: {
            // From seated to standing over the clip.
            const float seated = 1.0f - Ease(t);
            a.leftLeg = a.rightLeg = 85.0f * seated;
            a.sink = 0.2f * seated;
            a.lean = 20.0f * Sin(t * kPi);
            a.leftArmForward = a.rightArmForward = 4.0f + 41.0f * seated;
            break;
        }
    }
    return a;
}

Mat4 FigureRig::UpperBody(const Joints& joints) {
    const Vec3 hip = kHip + Vec3{0, joints.lift + joints.bob - joints.sink, 0};
    return Mat4::TRS(hip, Quat::AngleAxis(joints.lean, {1, 0, 0}), Vec3::One());
}

Mat4 FigureRig::Shoulder(const Joints& joints, float side) {
    const Vec3 shoulder{kShoulderX * side, kShoulderY, 0};
    return UpperBody(joints) * Mat4::TRS(shoulder - kHip, Quat::Identity(), Vec3::One());
}

Quat FigureRig::LimbTurn(float forward, float outward, float side) {
    return Quat::AngleAxis(outward * side, {0, 0, 1}) * Quat::AngleAxis(-forward, {1, 0, 0});
}

Vec3 FigureRig::Hand(const Joints& joints, float side) {
    const bool left = side < 0.0f;
    const Quat turn = LimbTurn(left ? joints.leftArmForward : joints.rightArmForward,
                               left ? joints.leftArmOut : joints.rightArmOut, side);
    return TransformPoint(Shoulder(joints, side), turn * Vec3{0, -kArmLength, 0});
}

Vec3 FigureRig::CarryPoint() {
    const float forward = kCarryForward * kDegToRad;
    return {0.0f, kShoulderY - kArmLength * Cos(forward), kArmLength * Sin(forward)};
}

float FigureRig::Height(const MeshRenderer* visual) {
    return visual != nullptr ? visual->Size().y : kDefaultHeight;
}

}  // namespace pinfall
