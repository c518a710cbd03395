#include <gtest/gtest.h>

#include "game/lane/StartedLaneTest.h"
#include "platform/ui/Camera.h"

namespace pinfall::test {
namespace {

class TrackRackTest : public StartedLaneTest {
  protected:
    Transform& carrierA() { return world.Carrier('A').GetTransform(); }
    Transform& carrierB() { return world.Carrier('B').GetTransform(); }
};

TEST_F(TrackRackTest, FullRackTakesNothingAndBallsRestOneUnitApartInArrivalOrder) {
    world.LoadCarrier('A', 4);
    std::vector<Transform*> given;
    for (auto it = world.Carrier('A').balls.rbegin(); it != world.Carrier('A').balls.rend(); ++it) {
        given.push_back(it->Get());  // handed over last first
    }
    world.StandIn(carrierA(), world.RackBox());
    // At 0.2 s per ball, three seconds leave ample time for a fourth hand-over, so a count of 3
    // shows that the full rack refuses it.
    world.RunSeconds(3.0);

    ASSERT_EQ(lane().BallCount(), 3);
    EXPECT_EQ(world.Carrier('A').balls.size(), 1u);  // the fourth stays with the carrier
    for (int slot = 0; slot < 3; ++slot) {
        Transform* ball = lane().Balls()[static_cast<std::size_t>(slot)].Get();
        EXPECT_EQ(ball, given[static_cast<std::size_t>(slot)]);
        // The ball hangs under the rack box, so its local z is its slot number: slot 2 rests at z
        // 2.
        EXPECT_EQ(ball->Parent(), &world.RackBox());
        EXPECT_EQ(ball->LocalPosition(), (Vec3{0, 0, static_cast<float>(slot)}));
        EXPECT_EQ(ball->LocalRotation(), Quat::Identity());
    }

    // Taking a ball moves every remaining ball one slot forward.
    world.StandAway(carrierA());
    // The carrier still holds its fourth ball and had to leave the box first, or that ball would
    // fill the place freed here.
    Transform* taken = lane().GetBall();
    EXPECT_EQ(taken, given[0]);
    world.RunSeconds(1.5);
    ASSERT_EQ(lane().BallCount(), 2);
    EXPECT_EQ(lane().Balls()[0]->LocalPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(lane().Balls()[1]->LocalPosition(), (Vec3{0, 0, 1}));
}

TEST_F(TrackRackTest, TwoCarriersGiveInOneFrameThenTheCooldownPacesOneBallPerDelay) {
    world.LoadCarrier('A', 2);
    world.LoadCarrier('B', 1);
    world.StandIn(carrierA(), world.RackBox());
    world.StandIn(carrierB(), world.RackBox());
    world.Step();
    const double together = world.Now();
    EXPECT_EQ(lane().BallCount(), 2);
    EXPECT_EQ(world.Carrier('A').balls.size(), 1u);
    EXPECT_TRUE(world.Carrier('B').balls.empty());

    // A's second ball waits out the one cooldown that frame's two hand-overs started.
    const StepOutcome third = world.StepUntil([&] { return lane().BallCount() == 3; }, 60);
    ASSERT_TRUE(third) << third;
    EXPECT_NEAR(world.Now() - together, 0.2, 1.5 * kHeadlessFrameSeconds);
}

TEST_F(TrackRackTest, ACarrierInTheBoxUnloadsOneBallPerDelay) {
    world.LoadCarrier('A', 3);
    world.StandIn(carrierA(), world.RackBox());
    std::vector<double> arrivals;
    // The time bound ends the loop when balls stop coming, and the size check below then reports
    // it instead of the test hanging.
    while (arrivals.size() < 3 && world.Now() < 3.0) {
        const int before = lane().BallCount();
        world.Step();
        if (lane().BallCount() > before) {
            arrivals.push_back(world.Now());
        }
    }
    ASSERT_EQ(arrivals.size(), 3u);
    // Arrivals are seen only at frame boundaries, so the gap may miss 0.2 s by up to a frame and a
    // half.
    EXPECT_NEAR(arrivals[1] - arrivals[0], 0.2, 1.5 * kHeadlessFrameSeconds);
    EXPECT_NEAR(arrivals[2] - arrivals[1], 0.2, 1.5 * kHeadlessFrameSeconds);
}

TEST_F(TrackRackTest, EveryBallThatComesToRestPaysFiveWithARisingText) {
    world.LoadCarrier('A', 2);
    world.StandIn(carrierA(), world.RackBox());
    Player& player = world.ThePlayer();
    EXPECT_EQ(player.Cash(), 0.0f);
    world.Step();  // the first ball is handed over and starts to glide
    EXPECT_EQ(player.Cash(), 0.0f);
    world.RunSeconds(0.15);
    EXPECT_EQ(player.Cash(), 0.0f);  // still on its way
    world.RunSeconds(1.0);
    // Two balls at 5 each: the second is handed over 0.2 s after the first, and both are at rest
    // by now.
    EXPECT_EQ(player.Cash(), 10.0f);
    world.RunSeconds(3.0);
    EXPECT_TRUE(world.FloatingTexts().empty());  // faded and gone
}

TEST_F(TrackRackTest, HelpBallsIndicatorShowsAboveAnEmptyRackUntilTheFirstBall) {
    Object* help = lane().HelpBalls();
    ASSERT_NE(help, nullptr);
    EXPECT_NE(help, &world.Named("Help Balls"));           // the lane's own copy
    EXPECT_FALSE(world.Named("Help Balls").ActiveSelf());  // the template is untouched
    EXPECT_TRUE(help->ActiveSelf());
    const Camera& camera = world.Get<Camera>("Main Camera");
    // The indicator lives in screen coordinates, so it is compared with the projection of a point
    // two units above the rack box.
    const Vec3 expected = camera.WorldToScreenPoint(world.RackBox().Position() + Vec3{0, 2, 0});
    EXPECT_NEAR(help->GetTransform().Position().x, expected.x, 1e-3f);
    EXPECT_NEAR(help->GetTransform().Position().y, expected.y, 1e-3f);

    lane().AddBall(world.MakeBall(world.RackBox().Position()));
    world.Step();
    EXPECT_FALSE(help->ActiveSelf());
}

TEST_F(TrackRackTest, ABallHandedOverAsItStartsFlyingIntoTheHandRestsOnItsRackSlot) {
    world.FillRack(1);
    Player& player = world.ThePlayer();
    world.StandIn(player.GetTransform(), world.RackBox());
    // Picked up right above its future rack slot, so the rack's glide ends almost at once.
    Transform& flying = world.MakeBall(world.RackBox().TransformPoint({0, 0, 1}));
    // The ball now has a flight toward the hand under way when the rack claims it. Were that
    // flight to go on, it would end at local (0, 0, 0) under the rack, on top of the ball in slot
    // 0.
    player.TakeItem(PickableType::Ball, flying);  // bound for hand slot 0
    world.Step();                                 // the rack asks at once
    ASSERT_EQ(lane().BallCount(), 2);
    ASSERT_EQ(lane().Balls()[1].Get(), &flying);
    world.StandAway(player.GetTransform());
    // Long enough for a leftover flight to the hand to finish and show itself.
    world.RunSeconds(1.5);
    // Only the rack places it: on slot 1, not at the hand slot's coordinates in the rack.
    EXPECT_EQ(flying.Parent(), &world.RackBox());
    EXPECT_EQ(flying.LocalPosition(), (Vec3{0, 0, 1}));
}

TEST_F(TrackRackTest, EachLaneRaisesTheCarryLimitByOne) {
    // The player starts at 2, and the one lane in this scene adds 1.
    EXPECT_EQ(world.ThePlayer().ItemLimit(), 3.0f);
}

}  // namespace
}  // namespace pinfall::test
