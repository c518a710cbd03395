#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/FigureRig.h"
#include "engine/render/FigurePoser.h"
#include "engine/render/SightLines.h"
#include "game/customers/Customer.h"
#include "game/customers/CustomerBowling.h"
#include "game/lane/Track.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/ui/Camera.h"
#include "platform/ui/MeshRenderer.h"
#include "support/BusyAlley.h"
#include "support/CaseName.h"
#include "support/GameTestScene.h"
#include "support/Seeds.h"

namespace pinfall::test {
namespace {

// Long enough for the first customer to reach lane 1 with a ball and throw it.
constexpr int kFramesToAThrow = 60 * 90;
// The drawn parts of a figure end with its left arm, right arm, left hand, right hand.
constexpr std::size_t kRightArmFromEnd = 3;
constexpr std::size_t kRightHandFromEnd = 1;
// Highest a released ball's centre may be over the floor: its radius and a hand's breadth.
constexpr float kLowRelease = 0.45f;
// Farthest a released ball may be from the lane's front edge, along the lane.
constexpr float kNearTheLine = 1.0f;

// The figure's own space to the world, as the renderer draws it.
Mat4 FigureToWorld(const Object& figure) {
    return figure.GetTransform().LocalToWorld() *
           Mat4::TRS(Vec3::Zero(), Quat::Identity(),
                     Vec3::One() * FigureRig::Height(figure.GetComponent<MeshRenderer>()));
}

// The bounding box, as a unit box's placement, of one drawn part.
Mat4 PartBox(const FigurePart& part) {
    const float tall = part.shape == MeshRenderer::Shape::Capsule ? 2.0f : 1.0f;
    return part.transform * Mat4::TRS(Vec3::Zero(), Quat::Identity(), {1.0f, tall, 1.0f});
}

// Whether the segment from `eye` to `target` passes through the bowler as drawn: the figure's
// parts but the throwing arm and the hand in the ball, and the clothes and heads hung under
// it, boxed round.
bool BodyInTheWay(const Object& bowler, const Animator& animator, const Transform& ball, Vec3 eye,
                  Vec3 target, std::string& what) {
    std::vector<FigurePart> parts;
    FigurePoser::Pose(animator.Figure(), {0.5f, 0.5f, 0.5f, 1}, parts);
    const Mat4 figure = FigureToWorld(bowler);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t fromEnd = parts.size() - i;
        if (fromEnd == kRightArmFromEnd || fromEnd == kRightHandFromEnd) {
            continue;
        }
        if (SightLines::SegmentCrossesBox(eye, target, figure * PartBox(parts[i]))) {
            what = "drawn part " + std::to_string(i);
            return true;
        }
    }
    std::vector<const Transform*> pending(bowler.GetTransform().Children().begin(),
                                          bowler.GetTransform().Children().end());
    while (!pending.empty()) {
        const Transform* t = pending.back();
        pending.pop_back();
        if (t == &ball || !t->GetObject().ActiveInHierarchy()) {
            continue;
        }
        pending.insert(pending.end(), t->Children().begin(), t->Children().end());
        const auto* visual = t->GetObject().GetComponent<MeshRenderer>();
        if (visual != nullptr && visual->Enabled() &&
            SightLines::SegmentCrossesBox(
                eye, target,
                t->LocalToWorld() * Mat4::TRS(Vec3::Zero(), Quat::Identity(), visual->Size()))) {
            what = t->GetObject().Name();
            return true;
        }
    }
    return false;
}

// The lane's front edge (the foul line) and its direction down the lane.
struct FoulLine {
    Vec3 point;
    Vec3 down;
};

FoulLine FoulLineOf(const Track& lane) {
    for (const Transform* child : lane.GetTransform().Children()) {
        const auto* bed = child->GetObject().GetComponent<MeshRenderer>();
        if (child->GetObject().Name() == "Lane bed" && bed != nullptr) {
            const Vec3 down = child->Forward();
            return {child->Position() - down * (bed->Size().z * 0.5f), down};
        }
    }
    ADD_FAILURE() << "the lane has no bed";
    return {};
}

// A customer on the shipped alley, watched through one throw with the shipped camera: at every
// frame of the swing the hand point is where the arm's hand is drawn, the ball sits in it and
// nothing of the bowler's body stands between the camera and the ball; it leaves the hand low,
// by the foul line.
using BowlerThrow = ::testing::TestWithParam<Seed>;

TEST_P(BowlerThrow, TheBallRidesTheDrawnHandInSightAndLeavesLowAtTheFoulLine) {
    GameTestScene world(ShippedAlley(), true, GetParam().value);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    world.Step();
    AlleyKeeper keeper(world);
    const Camera* camera = Camera::Main(world.scene);
    ASSERT_NE(camera, nullptr);

    // The first customer to hold a ball, then the first frame it swings.
    Customer* bowler = nullptr;
    ASSERT_TRUE(world.StepUntil(
        [&] {
            keeper.Tend();
            bowler = world.scene.FindFirstWhere<Customer>(
                [](const Customer& c) { return c.Ball() != nullptr; });
            return bowler != nullptr;
        },
        kFramesToAThrow));
    Vec3 held;
    const StepOutcome swinging = world.StepUntil(
        [&] {
            keeper.Tend();
            const auto* animator = bowler->GetObject().GetComponent<Animator>();
            if (animator->Pose() == FigurePose::Throw) {
                return true;
            }
            held = bowler->ItemPoint()->LocalPosition();
            return false;
        },
        kFramesToAThrow);
    ASSERT_TRUE(swinging) << swinging;
    ASSERT_EQ(bowler->Ball()->Parent(), bowler->ItemPoint());
    EXPECT_LT(Distance(bowler->ItemPoint()->LocalPosition(), held), 0.05f)
        << "the ball does not jump as the swing begins";
    const Animator& animator = *bowler->GetObject().GetComponent<Animator>();
    ASSERT_EQ(animator.Hand(), bowler->ItemPoint());
    Transform& ball = *bowler->Ball();
    const Track& lane = *bowler->FindMode<CustomerBowling>()->GetTrack();

    int heldFrames = 0;
    int hiddenFrames = 0;
    float lowestHand = 1e9f;
    while (ball.Parent() == bowler->ItemPoint() && heldFrames < 120) {
        std::vector<FigurePart> parts;
        FigurePoser::Pose(animator.Figure(), {0.5f, 0.5f, 0.5f, 1}, parts);
        const Vec3 drawnHand = TransformPoint(FigureToWorld(bowler->GetObject()),
                                              TransformPoint(parts.back().transform, {}));
        EXPECT_LT(Distance(bowler->ItemPoint()->Position(), drawnHand), 1e-3f)
            << "at " << animator.NormalizedTime() << " of the throw";
        EXPECT_LT(Distance(ball.Position(), drawnHand), 1e-3f);
        lowestHand = std::min(lowestHand, drawnHand.y);
        std::string what;
        if (BodyInTheWay(bowler->GetObject(), animator, ball, camera->GetTransform().Position(),
                         ball.Position(), what)) {
            ++hiddenFrames;
            ADD_FAILURE() << "at " << animator.NormalizedTime()
                          << " of the throw the ball is behind " << what;
        }
        ++heldFrames;
        keeper.Tend();
        world.Step();
    }
    ASSERT_EQ(ball.Parent(), nullptr) << "the ball leaves the hand";
    // Most of the 0.7 s up to the release is spent swinging in sight.
    EXPECT_GT(heldFrames, 30);
    EXPECT_EQ(hiddenFrames, 0);

    const FoulLine line = FoulLineOf(lane);
    const Vec3 released = ball.Position();
    EXPECT_LT(released.y, kLowRelease);
    EXPECT_LT(released.y, lowestHand + 0.05f) << "it leaves at the bottom of the swing";
    EXPECT_LT(std::abs(Dot(released - line.point, line.down)), kNearTheLine);
}

INSTANTIATE_TEST_SUITE_P(SomeSeeds, BowlerThrow,
                         ::testing::Values(Seed{1}, Seed{7}, Seed{13}, Seed{20}), CaseName());

}  // namespace
}  // namespace pinfall::test
