#include <gtest/gtest.h>

#include <vector>

#include "game/helpers/HelpersScene.h"
#include "game/items/BallContainer.h"
#include "platform/animation/Animator.h"

namespace pinfall::test {
namespace {

using WorkType = Helper::WorkType;

class BallHelperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        world.Start();
        world.Step();
    }
    BallHelper& helper() { return world.TheHelper(); }
    Transform& figure() { return helper().GetTransform(); }
    // Fills every lane's rack so that no lane needs balls.
    void FillAllLanes() {
        for (int n = 1; n <= 3; ++n) {
            world.Rack(n, 3);
        }
    }
    // Lets the helper collect its two balls at the shelf.
    void LoadUp() {
        ASSERT_TRUE(world.StepUntil([&] { return helper().CarriedCount() == 2; }, 60 * 20));
    }

    HelpersScene world;
};

TEST_F(BallHelperTest, StartsAtItsShelfWithTwoBallsAtATimeAndTheMostImportantPriority) {
    EXPECT_EQ(helper().Source(), &world.Get<BallContainer>("Ball Shelf"));
    EXPECT_EQ(helper().ItemLimit(), 2);
    EXPECT_EQ(helper().Kind(), PickableType::Ball);
    EXPECT_EQ(helper().Agent()->AvoidancePriority(), 0);
    EXPECT_EQ(helper().Agent()->Speed(), 3.5f);
    // Empty hands: it set out for the shelf in its first frame.
    EXPECT_EQ(helper().State(), WorkType::Container);
}

TEST_F(BallHelperTest, TakesOneBallPerPauseStopsAtItsLimitAndStacksThemInAColumn) {
    FillAllLanes();
    std::vector<int> takenAt;
    for (int frame = 0; frame < 60 * 20 && helper().CarriedCount() < 2; ++frame) {
        const std::size_t before = helper().CarriedCount();
        world.Step();
        if (helper().CarriedCount() > before) {
            takenAt.push_back(frame);
            EXPECT_EQ(helper().CarriedCount(), before + 1);  // one at a time
        }
    }
    ASSERT_EQ(takenAt.size(), 2u);
    EXPECT_GE(takenAt[1] - takenAt[0], 18);  // _delayToTakeItem: 0.3 s
    // Full: waiting (no lane needs balls), standing still, taking nothing more.
    world.Step();
    EXPECT_EQ(helper().State(), WorkType::Wait);
    world.RunSeconds(3.0);
    EXPECT_EQ(helper().CarriedCount(), 2u);
    EXPECT_EQ(helper().State(), WorkType::Wait);
    // Hand point scale 1: places 0.5 x (1 + 0.2) = 0.6 apart.
    EXPECT_EQ(helper().Items()[0]->LocalPosition(), (Vec3{0, 0, 0}));
    EXPECT_NEAR(helper().Items()[1]->LocalPosition().y, 0.6f, 1e-5f);
    EXPECT_TRUE(world.Get<Animator>("Ball Helper").GetBool("WithBall"));
}

TEST_F(BallHelperTest, GivesOnlyItsOwnKindAndOnlyNearWhereItWasHeading) {
    FillAllLanes();
    LoadUp();
    world.Step();
    ASSERT_EQ(helper().State(), WorkType::Wait);  // it stands still: the destination is here
    EXPECT_EQ(helper().IsCanGetItem(PickableType::Box), nullptr);
    // Over a unit away from its destination (it was carried off): nothing.
    const Vec3 at = figure().Position();
    helper().Agent()->SetStopped(true);
    figure().SetPosition(at + Vec3{1.5f, 0, 0});
    EXPECT_EQ(helper().IsCanGetItem(PickableType::Ball), nullptr);
    EXPECT_EQ(helper().CarriedCount(), 2u);
    figure().SetPosition(helper().Agent()->Destination());

    Transform* top = helper().Items()[1].Get();
    EXPECT_EQ(helper().IsCanGetItem(PickableType::Ball), top);
    EXPECT_EQ(top->Parent(), helper().ItemPoint());  // the receiver places it
    EXPECT_TRUE(world.Get<Animator>("Ball Helper").GetBool("WithBall"));
    ASSERT_NE(helper().IsCanGetItem(PickableType::Ball), nullptr);
    // The last one: waiting at once, empty-handed pose at once.
    EXPECT_EQ(helper().State(), WorkType::Wait);
    EXPECT_FALSE(world.Get<Animator>("Ball Helper").GetBool("WithBall"));
    EXPECT_EQ(helper().IsCanGetItem(PickableType::Ball), nullptr);
}

TEST_F(BallHelperTest, ChoosesAtRandomAmongLanesHoldingTwoBallsOrFewer) {
    world.Rack(1, 3);
    world.Rack(2, 2);
    int chosen[4] = {};
    for (int i = 0; i < 2000; ++i) {
        Track* lane = helper().FindTrackForBalls();
        ASSERT_NE(lane, nullptr);
        for (int n = 1; n <= 3; ++n) {
            chosen[n] += lane == &world.Lane(n) ? 1 : 0;
        }
    }
    EXPECT_EQ(chosen[1], 0);
    EXPECT_NEAR(chosen[2], 1000, 100);
    EXPECT_NEAR(chosen[3], 1000, 100);
}

TEST_F(BallHelperTest, ALargerRackIsNotChosenAtThreeBallsThoughItStillTakesBalls) {
    world.SetField(world.Lane(1), "_ballLimit", 5);
    world.Rack(1, 3);
    world.Rack(2, 3);
    world.Rack(3, 3);
    EXPECT_EQ(helper().FindTrackForBalls(), nullptr);

    // At two balls it is chosen; the helper then unloads both, past three, since it keeps
    // delivering while the rack has room.
    world.Lane(1).GetBall();
    ASSERT_TRUE(world.StepUntil([&] { return world.Lane(1).BallCount() == 4; }, 60 * 40));
    EXPECT_EQ(helper().CarriedCount(), 0u);
}

TEST_F(BallHelperTest, ALoadedHelperWithNowhereToGoStandsStillUntilALaneNeedsBalls) {
    FillAllLanes();
    LoadUp();
    world.RunSeconds(1.0);
    ASSERT_EQ(helper().State(), WorkType::Wait);
    EXPECT_NEAR(Distance(helper().Agent()->Destination(), figure().Position()), 0.0f, 0.1f);
    const Vec3 standing = figure().Position();
    world.RunSeconds(1.0);
    EXPECT_NEAR(Distance(figure().Position(), standing), 0.0f, 0.05f);

    // Lane 2 gives a ball to a bowler: in the next frame the helper sets out for it.
    world.Lane(2).GetBall();
    world.Lane(2).GetBall();
    world.Step();
    EXPECT_EQ(helper().State(), WorkType::Delivery);
    EXPECT_EQ(helper().ActiveTrack(), &world.Lane(2));
    EXPECT_NEAR(Distance(helper().Agent()->Destination(), world.Lane(2).GoTopUpBall()), 0.0f, 0.6f);
}

TEST_F(BallHelperTest, DeliversToALowRackAndGoesBackForMore) {
    world.Rack(1, 3);
    world.Rack(3, 3);
    ASSERT_TRUE(world.StepUntil([&] { return world.Lane(2).BallCount() == 2; }, 60 * 40));
    // Empty again: back to the shelf.
    ASSERT_TRUE(world.StepUntil([&] { return helper().State() == WorkType::Container; }, 60));
    EXPECT_EQ(helper().CarriedCount(), 0u);
    // And a third ball fills the rack, after which the lane is not chosen again.
    ASSERT_TRUE(world.StepUntil([&] { return world.Lane(2).BallCount() == 3; }, 60 * 40));
}

TEST_F(BallHelperTest, IgnoresASourceOfTheOtherKindInItsVolume) {
    FillAllLanes();
    // Stand it on the box shelf, out of the ball shelf's reach.
    helper().Agent()->SetStopped(true);
    const Vec3 boxShelf = world.Named("Box Shelf").GetTransform().Position();
    helper().Agent()->SetNextPosition(boxShelf);
    figure().SetPosition(boxShelf);
    world.RunSeconds(2.0);
    EXPECT_EQ(helper().CarriedCount(), 0u);
    EXPECT_EQ(helper().State(), WorkType::Container);
}

}  // namespace
}  // namespace pinfall::test

namespace pinfall::test {
namespace {

TEST(BallHelperFirstFrameTest, AStateEnteredWhileWaitingIsServedInTheSameFrame) {
    HelpersScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    // Placed on its shelf: in its first frame it turns from waiting to collecting and the
    // pick-up query of that same frame takes a ball.
    world.Named("Ball Helper").GetTransform().SetPosition({-12, 0, -10.6f});
    world.Start();
    world.Step();
    EXPECT_EQ(world.TheHelper().State(), Helper::WorkType::Container);
    EXPECT_EQ(world.TheHelper().CarriedCount(), 1u);
}

}  // namespace
}  // namespace pinfall::test

namespace pinfall::test {
namespace {

TEST(BallHelperFirstFrameTest, WithItsShelfNotYetOpenItWaitsAndSetsOutOnceItIs) {
    HelpersScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Object& shelf = world.Named("Ball Shelf");
    shelf.SetActive(false);
    world.Start();
    world.Step(30);
    EXPECT_EQ(world.TheHelper().State(), Helper::WorkType::Wait);
    EXPECT_EQ(world.TheHelper().Source(), nullptr);
    shelf.SetActive(true);
    world.Step(2);
    EXPECT_EQ(world.TheHelper().State(), Helper::WorkType::Container);
    EXPECT_EQ(world.TheHelper().Source(), &world.Get<BallContainer>("Ball Shelf"));
}

}  // namespace
}  // namespace pinfall::test
