/*
 * Checks the line of customers waiting at a lane and who in it may take a ball. GoToOrder joins
 * the line and answers a place, StayInOrder answers the place again after the line has moved, and
 * PlayerExit removes the head. Taking a ball also depends on the rack and the pins, so one test
 * runs a play and a reset between its checks.
 */
#include <gtest/gtest.h>

#include "game/lane/StartedLaneTest.h"

namespace pinfall::test {
namespace {

class TrackQueueTest : public StartedLaneTest {
  protected:
    Customer& c(char which) { return world.Bowler(which); }
};

TEST_F(TrackQueueTest, PlacesLieOnePointFiveApartBehindTheSpotAndTheFourthFindsNone) {
    EXPECT_TRUE(lane().IsHavePlace());
    // Place n lies at z = -1.5 * n: 0, -1.5 and -3 for the three places.
    EXPECT_EQ(lane().GoToOrder(c('A')), (Vec3{0, 0, 0}));
    EXPECT_EQ(lane().GoToOrder(c('B')), (Vec3{0, 0, -1.5f}));
    EXPECT_EQ(lane().GoToOrder(c('C')), (Vec3{0, 0, -3.0f}));
    EXPECT_EQ(lane().OrderCount(), 3);
    EXPECT_FALSE(lane().IsHavePlace());
    // Not in the line: one place in front of the head.
    EXPECT_EQ(lane().StayInOrder(c('D')), (Vec3{0, 0, 1.5f}));

    lane().PlayerExit();  // the bowler leaves: everyone moves up
    EXPECT_TRUE(lane().IsHavePlace());
    EXPECT_EQ(lane().StayInOrder(c('B')), (Vec3{0, 0, 0}));
    EXPECT_EQ(lane().StayInOrder(c('C')), (Vec3{0, 0, -1.5f}));
    EXPECT_EQ(lane().GoToOrder(c('D')), (Vec3{0, 0, -3.0f}));
}

TEST_F(TrackQueueTest, OnlyTheHeadTakesABallAndOnlyWithABallRackedAndEveryPinStanding) {
    lane().GoToOrder(c('A'));
    lane().GoToOrder(c('B'));
    EXPECT_FALSE(lane().IsCanTakeBall(c('A')));  // empty rack
    world.FillRack(1);
    EXPECT_TRUE(lane().IsCanTakeBall(c('A')));
    EXPECT_FALSE(lane().IsCanTakeBall(c('B')));
    lane().SetCustomerPlayer(c('A'));
    world.RunSeconds(2.2);  // the play ends: the pins are down
    // A is still the head and has a ball racked, so the fallen pins alone refuse it.
    EXPECT_FALSE(lane().IsCanTakeBall(c('A')));
    lane().PlayerExit();
    EXPECT_FALSE(lane().IsCanTakeBall(c('B')));  // pins still down
    world.StandIn(world.ThePlayer().GetTransform(), world.ResetBox());
    world.Step();
    EXPECT_TRUE(lane().IsCanTakeBall(c('B')));
}

TEST_F(TrackQueueTest, FacingThePinsTurnsAboutTheVerticalAxisOnly) {
    Transform& figure = c('A').GetTransform();
    figure.SetPosition({3, 1.7f, 2});
    // Starts pitched, rolled and raised off the floor, so that a plain look at the pins' point
    // would leave a tilt.
    figure.SetRotation(Quat::FromEuler(20, 10, 5));
    lane().LookAtPins(c('A'));
    const Vec3 forward = figure.Forward();
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    EXPECT_NEAR(figure.Up().y, 1.0f, 1e-5f);
    // The pins' point is the pins' parent.
    const Vec3 pins = world.Named("Pins").GetTransform().Position();
    const Vec3 toPins = Vec3{pins.x - 3, 0, pins.z - 2}.Normalized();
    EXPECT_NEAR(Dot(forward, toPins), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace pinfall::test
