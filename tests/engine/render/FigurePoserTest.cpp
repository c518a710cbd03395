#include "engine/render/FigurePoser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/animation/FigureRig.h"

namespace pinfall {
namespace {

using Pose = FigurePose;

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

FigureState State(Pose pose, float t = 0.5f, float stride = 0.0f, float phase = 0.0f) {
    FigureState s;
    s.pose = pose;
    s.normalizedTime = t;
    s.stride = stride;
    s.walkPhase = phase;
    return s;
}

TEST(FigurePoser, StandsWithItsFeetOnTheOriginAndItsHeadAtTheTop) {
    std::vector<FigurePart> parts;
    FigurePoser::Pose(State(Pose::Idle), {0.5f, 0.5f, 0.5f, 1}, parts);
    float lowest = 1e9f;
    float highest = -1e9f;
    for (const FigurePart& part : parts) {
        // A unit shape spans -0.5 to 0.5 (a capsule -1 to 1) along its own y.
        const float reach = part.shape == MeshRenderer::Shape::Capsule ? 1.0f : 0.5f;
        for (const float end : {-reach, reach}) {
            const float y = TransformPoint(part.transform, {0, end, 0}).y;
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
        }
    }
    EXPECT_NEAR(lowest, 0.0f, 0.01f) << "the legs reach down to the feet";
    EXPECT_NEAR(highest, 1.0f, 0.05f) << "one unit tall";
}

TEST(FigurePoser, WalkingSwingsTheArmsInProportionToTheStride) {
    const float quarter = 3.14159265f / 2.0f;
    const auto swing = [&](float stride) {
        return HandsOf(State(Pose::Walk, 0, stride, quarter)).left.z -
               HandsOf(State(Pose::Walk, 0, stride, -quarter)).left.z;
    };
    EXPECT_NEAR(swing(0.0f), 0.0f, 1e-5f);
    EXPECT_GT(swing(1.0f), 0.2f);
    EXPECT_NEAR(swing(0.5f), swing(1.0f) * 0.5f, 0.05f);
    // Arms swing opposite each other.
    const Hands h = HandsOf(State(Pose::Walk, 0, 1.0f, quarter));
    EXPECT_GT(h.left.z, 0.05f);
    EXPECT_LT(h.right.z, -0.05f);
}

TEST(FigurePoser, CarryingHoldsBothHandsOutInFrontAtTheColumn) {
    // Standing or striding, the hands stay at the column.
    for (const FigureState& s : {State(Pose::Carry), State(Pose::Carry, 0, 1.0f, 1.0f)}) {
        const Hands h = HandsOf(s);
        const Vec3 carry = FigureRig::CarryPoint();
        EXPECT_GT(h.left.z, 0.2f);
        EXPECT_NEAR(h.left.y, h.right.y, 1e-4f);
        EXPECT_NEAR(h.left.z, carry.z, 0.03f);
        EXPECT_NEAR(h.left.y, carry.y, 0.03f);
        EXPECT_NEAR(h.left.x, -h.right.x, 1e-4f);
    }
    // Not carrying, the hands hang at the sides.
    EXPECT_LT(HandsOf(State(Pose::Idle)).left.z, 0.1f);
}

TEST(FigurePoser, EachGestureIsItsOwnPose) {
    const Hands idle = HandsOf(State(Pose::Idle));
    // Strike: both hands above the head; SoClose: by the head; Bad: hanging low.
    const Hands strike = HandsOf(State(Pose::Strike, 0.0f));
    EXPECT_GT(strike.left.y, 1.0f);
    EXPECT_GT(strike.right.y, 1.0f);
    const Hands close = HandsOf(State(Pose::SoClose, 0.0f));
    EXPECT_GT(close.left.y, 0.8f);
    EXPECT_LT(close.left.y, strike.left.y);
    const Hands bad = HandsOf(State(Pose::Bad));
    EXPECT_LT(bad.left.y, 0.6f);
    // The throw swings the right hand back, then forward past the body, as its keys say.
    const SwingKey swing[] = {{0.0f, 0.0f}, {0.45f, -55.0f}, {0.8f, 115.0f, 4.0f, 30.0f, 1.0f}};
    FigureState throwing = State(Pose::Throw, 0.45f);
    throwing.swing = swing;
    const Hands backSwing = HandsOf(throwing);
    throwing.normalizedTime = 0.8f;
    const Hands release = HandsOf(throwing);
    EXPECT_LT(backSwing.right.z, -0.1f);
    EXPECT_GT(release.right.z, 0.2f);
    // The cashier reaches out with one hand; the barista offers with both.
    const Hands cash = HandsOf(State(Pose::CashGesture, 0.0f));
    EXPECT_GT(cash.right.z, 0.25f);
    EXPECT_GT(cash.right.z, cash.left.z);
    const Hands get = HandsOf(State(Pose::HandOver, 0.0f));
    EXPECT_GT(get.left.z, 0.25f);
    EXPECT_GT(get.right.z, 0.25f);
    // Bending for a ball: the hands reach far forward, lower than when carrying.
    const Hands take = HandsOf(State(Pose::TakeBall, 0.5f));
    const Hands carry = HandsOf(State(Pose::Carry));
    EXPECT_LT(take.left.y, carry.left.y - 0.05f);
    EXPECT_GT(take.left.z, idle.left.z + 0.3f);
    // Eating lifts the right hand toward the mouth halfway through; standing up ends standing.
    const Hands eating = HandsOf(State(Pose::Eat, 0.5f));
    const Hands seated = HandsOf(State(Pose::Sit));
    EXPECT_GT(eating.right.y, seated.right.y + 0.2f);
    const Hands risen = HandsOf(State(Pose::StandUp, 1.0f));
    EXPECT_NEAR(risen.left.y, idle.left.y, 0.01f);
}

// The swing's curve passes through its keys, holds the first before it and the last after,
// and keeps moving through a key between two others instead of stopping there.
TEST(FigureRig, SwingPassesThroughItsKeysAndHoldsAtItsEnds) {
    const SwingKey keys[] = {{0.2f, 10.0f, 1.0f, 0.0f, 0.0f},
                             {0.5f, -40.0f, 3.0f, 20.0f, 0.5f},
                             {0.9f, 100.0f, 5.0f, 30.0f, 1.0f}};
    for (const SwingKey& key : keys) {
        const SwingKey at = FigureRig::SwingAt(keys, key.time);
        EXPECT_NEAR(at.arm, key.arm, 1e-4f);
        EXPECT_NEAR(at.out, key.out, 1e-4f);
        EXPECT_NEAR(at.lean, key.lean, 1e-4f);
        EXPECT_NEAR(at.lunge, key.lunge, 1e-4f);
    }
    EXPECT_EQ(FigureRig::SwingAt(keys, 0.0f).arm, 10.0f);
    EXPECT_EQ(FigureRig::SwingAt(keys, 1.0f).arm, 100.0f);
    // Rising from the back of the swing to its front, it is already rising at the middle key.
    EXPECT_GT(FigureRig::SwingAt(keys, 0.51f).arm, FigureRig::SwingAt(keys, 0.49f).arm);
}

// At the bottom of a swing, the arm turned forward by as much as the body leans, the hand
// hangs straight under its shoulder; in the deepest lunge the feet still reach the floor.
TEST(FigureRig, AtTheBottomOfTheSwingTheHandHangsUnderTheShoulderOverTheFloor) {
    const SwingKey bottom[] = {{0.0f, 40.0f, 0.0f, 40.0f, 1.0f}};
    FigureState state = State(Pose::Throw, 0.0f);
    state.swing = bottom;
    const FigureRig::Joints joints = FigureRig::Pose(state);
    const Vec3 shoulder = TransformPoint(FigureRig::Shoulder(joints, 1), {});
    const Vec3 hand = FigureRig::Hand(joints, 1);
    EXPECT_NEAR(hand.z, shoulder.z, 1e-4f);
    EXPECT_NEAR(shoulder.y - hand.y, FigureRig::kArmLength, 1e-4f);
    std::vector<FigurePart> parts;
    FigurePoser::Pose(state, {0.5f, 0.5f, 0.5f, 1}, parts);
    float lowest = 1e9f;
    for (std::size_t leg = 0; leg < 2; ++leg) {
        lowest = std::min(lowest, TransformPoint(parts[leg].transform, {0, -0.5f, 0}).y);
    }
    EXPECT_NEAR(lowest, 0.0f, 0.005f);
    EXPECT_NEAR(TransformPoint(parts.back().transform, {}).y, hand.y, 1e-5f)
        << "the drawn hand is the rig's";
}

}  // namespace
}  // namespace pinfall
