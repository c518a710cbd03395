#include "engine/render/FigurePoser.h"

#include "engine/animation/FigureRig.h"

namespace pinfall {

namespace {

using Shape = MeshRenderer::Shape;
using Rig = FigureRig;

constexpr float kArmWidth = 0.085f;
constexpr Color kSkin{1.0f, 0.80f, 0.64f, 1.0f};
constexpr Color kTrousers{0.22f, 0.24f, 0.33f, 1.0f};
constexpr Color kEyes{0.08f, 0.07f, 0.1f, 1.0f};

Color Darker(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

// A limb hanging from `pivot`, turned by `turn`, `length` long. The unit shape is
// `unitHeight` tall (a box 1, a capsule 2).
Mat4 Limb(Vec3 pivot, Quat turn, float length, float width, float unitHeight) {
    return Mat4::TRS(pivot, turn, Vec3::One()) *
           Mat4::TRS({0, -length * 0.5f, 0}, Quat::Identity(), {width, length / unitHeight, width});
}

}  // namespace

void FigurePoser::Pose(const FigureState& state, Color bodyColor, std::vector<FigurePart>& out) {
    const Rig::Joints a = Rig::Pose(state);
    const Vec3 up{0, a.lift, 0};
    const Color sleeve = Darker(bodyColor, 0.85f);
    // Legs from the hips.
    const Vec3 hipL = Rig::kHip + up + Vec3{-0.075f, 0, 0};
    const Vec3 hipR = Rig::kHip + up + Vec3{0.075f, 0, 0};
    out.push_back({Shape::Box,
                   Limb(hipL, Rig::LimbTurn(a.leftLeg, 0, -1), Rig::kLegLength, 0.11f, 1.0f),
                   kTrousers});
    out.push_back({Shape::Box,
                   Limb(hipR, Rig::LimbTurn(a.rightLeg, 0, 1), Rig::kLegLength, 0.11f, 1.0f),
                   kTrousers});

    // The upper body leans about the hips and sinks when seated.
    const Mat4 upper = Rig::UpperBody(a);
    const auto place = [&upper](Vec3 p, Quat r, Vec3 s) {
        return upper * Mat4::TRS(p - Rig::kHip, r, s);
    };
    out.push_back(
        {Shape::Capsule, place({0, 0.61f, 0}, Quat::Identity(), {0.32f, 0.19f, 0.22f}), bodyColor});
    const Mat4 head = upper * Mat4::TRS(Vec3{0, 0.80f, 0} - Rig::kHip,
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

    // The arms from the shoulders, and the hands at their ends.
    const Quat turnL = Rig::LimbTurn(a.leftArmForward, a.leftArmOut, -1);
    const Quat turnR = Rig::LimbTurn(a.rightArmForward, a.rightArmOut, 1);
    out.push_back({Shape::Capsule,
                   Rig::Shoulder(a, -1) * Limb({}, turnL, Rig::kArmLength, kArmWidth, 2.0f), sleeve,
                   false});
    out.push_back({Shape::Capsule,
                   Rig::Shoulder(a, 1) * Limb({}, turnR, Rig::kArmLength, kArmWidth, 2.0f), sleeve,
                   false});
    const Vec3 handSize{0.09f, 0.09f, 0.09f};
    out.push_back(
        {Shape::Sphere, Mat4::TRS(Rig::Hand(a, -1), Quat::Identity(), handSize), kSkin, false});
    out.push_back(
        {Shape::Sphere, Mat4::TRS(Rig::Hand(a, 1), Quat::Identity(), handSize), kSkin, false});
}

}  // namespace pinfall
