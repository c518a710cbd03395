#include "engine/render/FigurePoser.h"

#include <cmath>

#include "platform/core/FloatMaths.h"

namespace pinfall {

namespace {

using Shape = MeshRenderer::Shape;

constexpr float kPi = 3.14159265f;
constexpr Vec3 kHip{0.0f, 0.45f, 0.0f};
constexpr float kShoulderY = 0.76f;
constexpr float kShoulderX = 0.19f;
constexpr float kArmLength = 0.34f;
constexpr float kArmWidth = 0.085f;
constexpr float kLegLength = 0.45f;
constexpr Color kSkin{1.0f, 0.80f, 0.64f, 1.0f};
constexpr Color kTrousers{0.22f, 0.24f, 0.33f, 1.0f};
constexpr Color kEyes{0.08f, 0.07f, 0.1f, 1.0f};
// The Carry pose's arms: forward and inward (degrees) so the hands hold the column's lowest
// item at its sides, where the scenes put the hand point (about 0.6 of the height up and a
// quarter of it in front).
constexpr float kCarryForward = 47.0f;
constexpr float kCarryOut = -6.0f;

Color Darker(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

// A limb hanging from `pivot`: raised `forward` degrees toward +z and `outward` degrees away
// from the body's centre (the side given by `side`, -1 left, +1 right), `length` long. The
// unit shape is `unitHeight` tall (a box 1, a capsule 2).
Mat4 Limb(Vec3 pivot, float forward, float outward, float side, float length, float width,
          float unitHeight) {
    const Quat raise =
        Quat::AngleAxis(outward * side, {0, 0, 1}) * Quat::AngleAxis(-forward, {1, 0, 0});
    return Mat4::TRS(pivot, raise, Vec3::One()) *
           Mat4::TRS({0, -length * 0.5f, 0}, Quat::Identity(), {width, length / unitHeight, width});
}

// How far the arms and legs go for one pose, in degrees, plus the upper body's lean and lift.
struct Angles {
    float leftArmForward = 4.0f;
    float leftArmOut = 6.0f;
    float rightArmForward = 4.0f;
    float rightArmOut = 6.0f;
    float leftLeg = 0.0f;
    float rightLeg = 0.0f;
    float lean = 0.0f;
    float headNod = 0.0f;
    float lift = 0.0f;  // the whole figure up (a jump), figure units
    float sink = 0.0f;  // the upper body down (sitting)
};

float Ease(float t) {
    t = Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

Vec3 FigurePoser::CarryPoint() {
    const float forward = kCarryForward * kDegToRad;
    return {0.0f, kShoulderY - kArmLength * Cos(forward), kArmLength * Sin(forward)};
}

void FigurePoser::Pose(const FigureState& state, Color bodyColor, std::vector<FigurePart>& out) {
    const float move = Clamp01(state.stride);
    const float t = Clamp01(state.normalizedTime);
    const float swing = Sin(state.walkPhase) * move;
    Angles a;
    a.leftArmForward += 32.0f * swing;
    a.rightArmForward -= 32.0f * swing;
    a.leftLeg = -28.0f * swing;
    a.rightLeg = 28.0f * swing;
    const float bob = std::fabs(Sin(state.walkPhase)) * 0.025f * move;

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
            // Swing the ball back, then forward and release with a lunge.
            const float back = Ease(t / 0.45f);
            const float through = Ease((t - 0.45f) / 0.3f);
            a.rightArmForward = -55.0f * back + 170.0f * through;
            a.rightArmOut = 4.0f;
            a.leftArmForward = 25.0f;
            a.leftArmOut = 45.0f * through + 10.0f;
            a.lean = 30.0f * through;
            a.leftLeg = 35.0f * through;
            a.rightLeg = -25.0f * through;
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

    const Vec3 up{0, a.lift, 0};
    const Color sleeve = Darker(bodyColor, 0.85f);
    // Legs from the hips.
    const Vec3 hipL = kHip + up + Vec3{-0.075f, 0, 0};
    const Vec3 hipR = kHip + up + Vec3{0.075f, 0, 0};
    out.push_back({Shape::Box, Limb(hipL, a.leftLeg, 0, -1, kLegLength, 0.11f, 1.0f), kTrousers});
    out.push_back({Shape::Box, Limb(hipR, a.rightLeg, 0, 1, kLegLength, 0.11f, 1.0f), kTrousers});

    // The upper body leans about the hips and sinks when seated.
    const Vec3 hip = kHip + up + Vec3{0, bob - a.sink, 0};
    const Mat4 upper = Mat4::TRS(hip, Quat::AngleAxis(a.lean, {1, 0, 0}), Vec3::One());
    const auto place = [&upper](Vec3 p, Quat r, Vec3 s) {
        return upper * Mat4::TRS(p - kHip, r, s);
    };
    out.push_back(
        {Shape::Capsule, place({0, 0.61f, 0}, Quat::Identity(), {0.32f, 0.19f, 0.22f}), bodyColor});
    const Mat4 head = upper * Mat4::TRS(Vec3{0, 0.80f, 0} - kHip,
                                        Quat::AngleAxis(a.headNod, {1, 0, 0}), Vec3::One());
    out.push_back({Shape::Sphere,
                   head * Mat4::TRS({0, 0.09f, 0.01f}, Quat::Identity(), {0.2f, 0.21f, 0.2f}),
                   kSkin});
    // A face: eyes and a nose, so where the figure looks reads from above and in front.
    out.push_back({Shape::Box,
                   head * Mat4::TRS({0, 0.08f, 0.1f}, Quat::Identity(), {0.04f, 0.04f, 0.05f}),
                   Darker(kSkin, 0.9f)});
    for (const float side : {-1.0f, 1.0f}) {
        out.push_back({Shape::Box,
                       head * Mat4::TRS({0.045f * side, 0.125f, 0.098f}, Quat::Identity(),
                                        {0.03f, 0.04f, 0.03f}),
                       kEyes});
    }

    const Vec3 shoulderL{-kShoulderX, kShoulderY, 0};
    const Vec3 shoulderR{kShoulderX, kShoulderY, 0};
    const Mat4 toShoulderL = place(shoulderL, Quat::Identity(), Vec3::One());
    const Mat4 toShoulderR = place(shoulderR, Quat::Identity(), Vec3::One());
    const Mat4 armL = Limb({}, a.leftArmForward, a.leftArmOut, -1, kArmLength, kArmWidth, 2.0f);
    const Mat4 armR = Limb({}, a.rightArmForward, a.rightArmOut, 1, kArmLength, kArmWidth, 2.0f);
    out.push_back({Shape::Capsule, toShoulderL * armL, sleeve, false});
    out.push_back({Shape::Capsule, toShoulderR * armR, sleeve, false});
    // Hands at the ends of the arms.
    const auto hand = [&](const Mat4& shoulder, float forward, float outward, float side) {
        const Quat raise =
            Quat::AngleAxis(outward * side, {0, 0, 1}) * Quat::AngleAxis(-forward, {1, 0, 0});
        const Vec3 tip = raise * Vec3{0, -kArmLength, 0};
        return shoulder * Mat4::TRS(tip, Quat::Identity(), {0.09f, 0.09f, 0.09f});
    };
    out.push_back(
        {Shape::Sphere, hand(toShoulderL, a.leftArmForward, a.leftArmOut, -1), kSkin, false});
    out.push_back(
        {Shape::Sphere, hand(toShoulderR, a.rightArmForward, a.rightArmOut, 1), kSkin, false});
}

}  // namespace pinfall
