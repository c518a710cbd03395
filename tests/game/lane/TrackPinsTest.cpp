/*
 * Takes one lane through a play and checks its pins, score, counter text and reset at each stage.
 * SetCustomerPlayer starts the play directly, with no ball thrown, and Knock moves the pins. The
 * play's end clears the bowler and freezes the pins, but IsPlay holds until PlayerExit. After that
 * a carrier in the reset box, or the upgrade, stands the pins again. The tests keep to this order
 * because standing in the box before PlayerExit resets nothing.
 */
#include <gtest/gtest.h>

#include "game/lane/LaneTestScene.h"
#include "platform/ui/Camera.h"
#include "platform/ui/ParticleEffect.h"

namespace pinfall::test {
namespace {

// The counter's colours are compared for equality, so a colour changed on the lane must be changed
// here too.
constexpr Color kInGame{1, 1, 1, 1};
constexpr Color kAlert{1, 0, 0, 1};
constexpr Color kStrike{1, 0.8f, 0, 1};
constexpr Color kReady{0, 1, 0, 1};

class TrackPinsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        world.Start();
        world.Step();
        // With balls racked, fallen pins read REFRESH; an empty rack would turn that into NO
        // BALLS.
        world.FillRack(2);
    }
    Track& lane() { return world.Lane(); }
    Customer& bowler() { return world.Bowler('A'); }
    // Starts a play and returns the time of the release.
    double Release() {
        lane().SetCustomerPlayer(bowler());
        return world.Now();
    }
    // Steps until the play's end has frozen the pins; returns the time it happened.
    double RunToPlayEnd(double limit = 10.0) {
        // A null bowler marks the play's end. Running into the limit does not fail by itself: the
        // caller notices it from the returned time or the lane's state. A destroyed bowler also
        // reads as null and would end the loop early.
        const double start = world.Now();
        while (lane().CustomerPlayer() != nullptr && world.Now() - start < limit) {
            world.Step();
        }
        return world.Now();
    }

    LaneTestScene world;
};

TEST_F(TrackPinsTest, PinsLeaveTheirParentAndKeepTheirPoseAsRestPose) {
    ASSERT_EQ(lane().Pins().size(), 10u);
    // The pins leave their parent in the first frame, so they must be reached through Pins() and
    // not as children of "Pins".
    EXPECT_EQ(world.Named("Pins").GetTransform().ChildCount(), 0u);
    const Track::Pin& head = lane().Pins()[0];
    EXPECT_EQ(head.Rigidbody->GetTransform().Parent(), nullptr);
    EXPECT_NEAR(Distance(head.Position, {0, 0.2f, 12}), 0.0f, 1e-3f);
    EXPECT_EQ(lane().ReadyPinsCount(), 10);
    EXPECT_EQ(world.CounterText(), "READY");
    EXPECT_EQ(world.CounterColor(), kReady);
}

TEST_F(TrackPinsTest, AThrowThatMovesNoPinEndsTwoSecondsAfterTheReleaseWithZero) {
    const double released = Release();
    world.Step();
    EXPECT_EQ(world.CounterText(), "0/10");
    EXPECT_EQ(world.CounterColor(), kInGame);
    const double ended = RunToPlayEnd();
    // The end shows only at a whole frame, hence a tolerance of one frame and a half.
    EXPECT_NEAR(ended - released, 2.0, 1.5 * kHeadlessFrameSeconds);
    EXPECT_EQ(lane().GetScore(), 0);
    EXPECT_EQ(lane().ReadyPinsCount(), 0);  // needs a reset all the same
    EXPECT_TRUE(lane().IsPlay());           // until the bowler leaves
    for (const Track::Pin& pin : lane().Pins()) {
        EXPECT_TRUE(pin.Rigidbody->IsKinematic());
    }
}

TEST_F(TrackPinsTest, EachCountedPinPostponesTheEndAndCountsOnce) {
    Release();
    world.RunSeconds(1.0);
    world.Knock(LaneTestScene::kCornerPin, LaneTestScene::kOutward);
    world.Step();
    // The pin falls about 1 s into the play, so the end moves from 2 s after the release to about
    // 2.5 s: 1.5 s after the count.
    const double counted = world.Now();
    EXPECT_EQ(lane().GetScore(), 1);
    EXPECT_EQ(world.CounterText(), "1/10");
    world.Knock(LaneTestScene::kCornerPin, LaneTestScene::kOutward);  // not counted twice
    world.Step();
    EXPECT_EQ(lane().GetScore(), 1);
    const double ended = RunToPlayEnd();
    EXPECT_NEAR(ended - counted, 1.5, 1.5 * kHeadlessFrameSeconds);
    EXPECT_EQ(lane().GetScore(), 1);
}

TEST_F(TrackPinsTest, CounterCountsUpToNineThenStrikeAtOnceInItsColour) {
    Release();
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < 10; ++i) {
        // Each pin goes straight up and hits no neighbour, so one frame adds exactly one to the
        // count. The tenth pin reads STRIKE! in place of 10/10.
        world.Knock(i);
        world.Step();
        shown.push_back(world.CounterText());
    }
    const std::vector<std::string> expected{"1/10", "2/10", "3/10", "4/10", "5/10",
                                            "6/10", "7/10", "8/10", "9/10", "STRIKE!"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(world.CounterColor(), kStrike);
    EXPECT_NE(lane().CustomerPlayer(), nullptr);  // the strike comes before scoring ends
}

TEST_F(TrackPinsTest, RefreshAndHelpPinsUntilACarrierStepsIntoTheResetBox) {
    Release();
    world.Knock(LaneTestScene::kCornerPin, LaneTestScene::kOutward);
    RunToPlayEnd();
    Transform& player = world.ThePlayer().GetTransform();
    // A carrier in the box during the play resets nothing.
    world.StandIn(player, world.ResetBox());
    // The pins are already frozen and the bowler cleared, but IsPlay still holds, so three frames
    // in the box leave the count at 0.
    world.Step(3);
    EXPECT_EQ(lane().ReadyPinsCount(), 0);
    // The player has to leave the box before PlayerExit; otherwise the next frame would stand the
    // pins and REFRESH could not be read.
    world.StandAway(player);
    lane().PlayerExit();
    world.Step();
    EXPECT_EQ(world.CounterText(), "REFRESH");
    EXPECT_EQ(world.CounterColor(), kAlert);
    Object* help = lane().HelpPins();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->ActiveSelf());
    const Camera& camera = world.Get<Camera>("Main Camera");
    // The indicator lives in screen coordinates, so the point two units above the box is projected
    // before the heights are compared.
    const Vec3 above = camera.WorldToScreenPoint(world.ResetBox().Position() + Vec3{0, 2, 0});
    EXPECT_NEAR(help->GetTransform().Position().y, above.y, 1e-3f);
    EXPECT_TRUE(lane().IsPinsNotReady());

    const float cash = world.ThePlayer().Cash();
    world.StandIn(player, world.ResetBox());
    world.Step();
    EXPECT_EQ(lane().ReadyPinsCount(), 10);
    EXPECT_FALSE(help->ActiveSelf());
    EXPECT_FALSE(lane().IsPinsNotReady());
    EXPECT_TRUE(world.Get<ParticleEffect>("Burst").IsPlaying());
    EXPECT_EQ(world.ThePlayer().Cash(), cash + 5.0f);
    for (const Track::Pin& pin : lane().Pins()) {
        // The reset puts back the stored rest pose exactly and undoes the freeze, so that the pins
        // can fall in the next play.
        EXPECT_EQ(pin.Rigidbody->GetTransform().Position(), pin.Position);
        EXPECT_FALSE(pin.Rigidbody->IsKinematic());
    }
    EXPECT_EQ(world.CounterText(), "READY");
}

TEST_F(TrackPinsTest, NoBallsReplacesRefreshWhileTheRackIsEmpty) {
    Release();
    RunToPlayEnd();
    // Two calls empty the rack that SetUp filled with two balls; a third would stop a debug build.
    lane().GetBall();
    lane().GetBall();
    lane().PlayerExit();
    world.Step();
    EXPECT_EQ(world.CounterText(), "NO BALLS");
    EXPECT_EQ(world.CounterColor(), kAlert);
    EXPECT_TRUE(lane().HelpPins()->ActiveSelf());  // the pins still call for a reset
}

TEST_F(TrackPinsTest, APinMovedOutsideAPlayIsNeitherCountedNorPutBack) {
    const Track::Pin& corner = lane().Pins()[LaneTestScene::kCornerPin];
    world.Knock(LaneTestScene::kCornerPin, LaneTestScene::kOutward);
    world.RunSeconds(2.0);
    const Vec3 movedTo = corner.Rigidbody->GetTransform().Position();
    EXPECT_GT(Distance(movedTo, corner.Position), 0.3f);
    // Nothing is counted without a play, so the lane still holds all ten pins for ready. The
    // player in the reset box then finds nothing to reset, and the corner pin stays where it slid.
    EXPECT_FALSE(corner.IsFall);
    EXPECT_EQ(lane().ReadyPinsCount(), 10);
    world.StandIn(world.ThePlayer().GetTransform(), world.ResetBox());
    world.Step(5);
    EXPECT_NEAR(Distance(corner.Rigidbody->GetTransform().Position(), movedTo), 0.0f, 0.05f);
}

TEST_F(TrackPinsTest, AnUpgradedLaneStandsItsPinsWhenTheBowlerLeaves) {
    world.Step();
    lane().Upgrade({100, 200, 0});
    EXPECT_TRUE(lane().IsUpgraded());
    Release();
    world.Knock(LaneTestScene::kCornerPin, LaneTestScene::kOutward);
    RunToPlayEnd();
    // The pins are down here too, but an upgraded lane does not call for a carrier.
    EXPECT_FALSE(lane().IsPinsNotReady());  // never on an upgraded lane
    const float cash = world.ThePlayer().Cash();
    lane().PlayerExit();
    // Read before any further step: PlayerExit itself stands the pins and pays the same 5 as a
    // reset through the box.
    EXPECT_EQ(lane().ReadyPinsCount(), 10);
    EXPECT_EQ(world.ThePlayer().Cash(), cash + 5.0f);
    world.Step();
    EXPECT_FALSE(lane().HelpPins()->ActiveSelf());
    EXPECT_EQ(world.CounterText(), "READY");
}

TEST_F(TrackPinsTest, BuyingTheUpgradeWhilePinsAreDownRefreshesThemInTheNextFrame) {
    Release();
    RunToPlayEnd();
    lane().PlayerExit();
    world.Step();
    ASSERT_EQ(world.CounterText(), "REFRESH");
    // The bowler has already left, so no PlayerExit is to come that could stand the pins; the lane
    // has to do it in its own next frame.
    lane().Upgrade({100, 200, 0});
    world.Step();
    EXPECT_EQ(lane().ReadyPinsCount(), 10);
    EXPECT_EQ(world.CounterText(), "READY");
}

TEST_F(TrackPinsTest, ABowlerDestroyedDuringThePlayReadsAsAbsent) {
    lane().SetCustomerPlayer(world.Bowler('B'));
    world.scene.Destroy(world.Bowler('B').GetObject());
    world.Step();
    EXPECT_EQ(lane().CustomerPlayer(), nullptr);
    // Waits by time because RunToPlayEnd would return at once on the null bowler. 2.5 s is past
    // the two seconds after which a play without a fallen pin ends.
    world.RunSeconds(2.5);  // the play's end finds nobody to tell, and still freezes the pins
    EXPECT_EQ(lane().ReadyPinsCount(), 0);
}

TEST_F(TrackPinsTest, GoResetPinsAnswersTheNearestApproachPoint) {
    Transform& worker = world.Carrier('A').GetTransform();
    worker.SetPosition({-3, 0, 5});
    // From z = 5 the point at z = 1 is 4 units away and the one at z = -1 is 6; from z = -5 it is
    // the other way round.
    EXPECT_EQ(lane().GoResetPins(worker), (Vec3{-3, 0, 1}));
    worker.SetPosition({-3, 0, -5});
    EXPECT_EQ(lane().GoResetPins(worker), (Vec3{-3, 0, -1}));
}

#ifndef NDEBUG
// Builds its own scene instead of using the fixture, whose SetUp racks two balls: GetBall has to
// meet an empty rack here, and PlayEnd a lane without a play. Each death statement runs in a child
// process, so the first leaves this world intact for the second.
TEST(TrackDeathTest, CallerErrorsStopADebugBuildWithTheLanesName) {
    LaneTestScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    world.Step();
    EXPECT_DEATH_IF_SUPPORTED(world.Lane().GetBall(), "Track on 'Lane': GetBall on an empty rack");
    EXPECT_DEATH_IF_SUPPORTED(world.Lane().PlayEnd(), "Track on 'Lane': PlayEnd outside a play");
}
#endif

}  // namespace
}  // namespace pinfall::test
