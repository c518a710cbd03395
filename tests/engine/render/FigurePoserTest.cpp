#include "engine/render/FigurePoser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pinfall {
namespace {

using Kind = FigurePoser::PoseKind;

TEST(FigurePoser, ClassifiesTheControllersPoseNames) {
    const std::pair<const char*, Kind> cases[] = {
        {"Idle", Kind::Idle},         {"Walk", Kind::Idle},       {"Carry", Kind::Carry},
        {"TakeBall", Kind::TakeBall}, {"Throw", Kind::Throw},     {"Play", Kind::Throw},
        {"Bad", Kind::Bad},           {"SoClose", Kind::SoClose}, {"so close", Kind::SoClose},
        {"Strike", Kind::Strike},     {"Equip", Kind::Equip},     {"Get", Kind::Get},
        {"CashGesture", Kind::Cash},  {"Cash", Kind::Cash},       {"", Kind::Idle},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(FigurePoser::Classify(name), kind) << name;
    }
}

// The hands are the two small skin spheres after the arms; these find them.
struct Hands {
    Vec3 left;
    Vec3 right;
};

Hands HandsOf(const FigureState& state) {
    std::vector<FigurePart> parts;
    FigurePoser::Pose(state, {0.5f, 0.5f, 0.5f, 1}, parts);
    EXPECT_GE(parts.size(), 8u);
    const auto centre = [](const FigurePart& p) { return TransformPoint(p.transform, {}); };
    return {centre(parts[parts.size() - 2]), centre(parts[parts.size() - 1])};
}

FigureState State(const char* pose, float t = 0.5f, float move = 0.0f, bool withBall = false,
                  float phase = 0.0f) {
    FigureState s;
    s.pose = pose;
    s.normalizedTime = t;
    s.move = move;
    s.withBall = withBall;
    s.walkPhase = phase;
    return s;
}

TEST(FigurePoser, WalkingSwingsTheArmsInProportionToMove) {
    const float quarter = 3.14159265f / 2.0f;
    const auto swing = [&](float move) {
        return HandsOf(State("Walk", 0, move, false, quarter)).left.z -
               HandsOf(State("Walk", 0, move, false, -quarter)).left.z;
    };
    EXPECT_NEAR(swing(0.0f), 0.0f, 1e-5f);
    EXPECT_GT(swing(1.0f), 0.2f);
    EXPECT_NEAR(swing(0.5f), swing(1.0f) * 0.5f, 0.05f);
    // Arms swing opposite each other.
    const Hands h = HandsOf(State("Walk", 0, 1.0f, false, quarter));
    EXPECT_GT(h.left.z, 0.05f);
    EXPECT_LT(h.right.z, -0.05f);
}

TEST(FigurePoser, CarryingHoldsBothHandsOutInFrontAtTheColumn) {
    for (const FigureState& s :
         {State("Idle", 0, 0, true), State("Walk", 0, 1, true, 1.0f), State("Carry")}) {
        const Hands h = HandsOf(s);
        EXPECT_GT(h.left.z, 0.25f) << s.pose;
        EXPECT_GT(h.right.z, 0.25f) << s.pose;
        EXPECT_NEAR(h.left.y, h.right.y, 1e-4f) << s.pose;
        EXPECT_NEAR(h.left.z, FigurePoser::CarryPoint().z, 0.1f);
    }
}

TEST(FigurePoser, EachGestureIsItsOwnPose) {
    const Hands idle = HandsOf(State("Idle"));
    // Strike: both hands above the head; SoClose: by the head; Bad: hanging low.
    const Hands strike = HandsOf(State("Strike", 0.0f));
    EXPECT_GT(strike.left.y, 1.0f);
    EXPECT_GT(strike.right.y, 1.0f);
    const Hands close = HandsOf(State("SoClose", 0.0f));
    EXPECT_GT(close.left.y, 0.8f);
    EXPECT_LT(close.left.y, strike.left.y);
    const Hands bad = HandsOf(State("Bad"));
    EXPECT_LT(bad.left.y, 0.6f);
    // The throw swings the right hand back, then forward past the body.
    const Hands backSwing = HandsOf(State("Throw", 0.45f));
    const Hands release = HandsOf(State("Throw", 0.8f));
    EXPECT_LT(backSwing.right.z, -0.1f);
    EXPECT_GT(release.right.z, 0.2f);
    // The cashier reaches out with one hand; the barista offers with both.
    const Hands cash = HandsOf(State("CashGesture", 0.0f));
    EXPECT_GT(cash.right.z, 0.25f);
    EXPECT_GT(cash.right.z, cash.left.z);
    const Hands get = HandsOf(State("Get", 0.0f));
    EXPECT_GT(get.left.z, 0.25f);
    EXPECT_GT(get.right.z, 0.25f);
    // Bending for a ball: the hands reach far forward, lower than when carrying.
    const Hands take = HandsOf(State("TakeBall", 0.5f));
    const Hands carry = HandsOf(State("Carry"));
    EXPECT_LT(take.left.y, carry.left.y - 0.1f);
    EXPECT_GT(take.left.z, idle.left.z + 0.3f);
}

}  // namespace
}  // namespace pinfall
