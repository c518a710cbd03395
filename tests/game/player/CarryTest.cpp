/*
 * Checks what the player carries: how items are taken from shelves, stacked at the hand point and
 * given away again. TakeItem parents an item to the hand at once, and a flight of about a second
 * then brings it to its slot in the column. IsCanGetItem hands over the topmost item of one kind
 * and closes the gap, while GetItem takes the last item of either kind and leaves the others
 * alone. The carry limit, the "Max Count" indicator and the "WithBall" pose follow the number of
 * items held.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "game/items/BallContainer.h"
#include "game/items/BoxContainer.h"
#include "platform/animation/Animator.h"
#include "platform/ui/Camera.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

class CarryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        world.Start();
        world.Step();
    }
    Player& player() { return world.ThePlayer(); }
    Object& indicator() { return world.Named("Max Count"); }
    // Stands the figure at the named shelf (both on the ground, so the volumes meet).
    void StandAt(const std::string& shelf) {
        world.PlayerTransform().SetPosition(world.Named(shelf).GetTransform().Position());
    }
    // Hands the figure a fresh copy of the ball or box template and lets it settle.
    Transform& Give(PickableType kind) {
        // The item is still in flight when this returns; a test that needs it at rest runs 1.1 s
        // first.
        Transform& item =
            world.MakeItem(kind == PickableType::Ball ? "Ball" : "Food Box", {2, 1, 2});
        player().TakeItem(kind, item);
        return item;
    }
    float HeightInHand(const Transform& item) const { return item.LocalPosition().y; }

    GameTestScene world;
};

TEST_F(CarryTest, LimitStartsAtTwoAndGrowsWithEachLaneAndCafe) {
    EXPECT_EQ(player().ItemLimit(), 2.0f);
    player().IncreaseItemLimit();  // one lane in play
    player().IncreaseItemLimit();  // one cafe counter in play
    auto& shelf = world.Get<BallContainer>("Ball Shelf");
    StandAt("Ball Shelf");

    // Three balls at once at 0.3 s apart, the fourth once a replacement has grown.
    int shownAt = -1;
    // The condition runs after each step, so it also checks that the indicator stays hidden below
    // the limit of 2 + 1 + 1 = 4. shownAt keeps the count at which it first appeared, or -1 if it
    // never did.
    const StepOutcome full = world.StepUntil(
        [&] {
            const std::size_t carried = player().CarriedCount();
            if (indicator().ActiveSelf() && shownAt < 0) {
                shownAt = static_cast<int>(carried);
            }
            if (carried < 4) {
                EXPECT_FALSE(indicator().ActiveSelf()) << carried << " carried";
            }
            return carried >= 4;
        },
        600);
    ASSERT_TRUE(full) << full;
    ASSERT_EQ(player().CarriedCount(), 4u);
    EXPECT_EQ(shownAt, 4);
    EXPECT_TRUE(indicator().ActiveSelf());

    // Far longer than the 0.3 s pause between takes, so only the limit can hold the count at 4;
    // the shelf uses the time to grow back to three.
    world.RunSeconds(6.0);
    EXPECT_EQ(player().CarriedCount(), 4u);  // the fifth is not taken
    EXPECT_EQ(shelf.ReadyCount(), 3u);

    // The indicator sits one unit toward -z below the figure on the screen.
    const Camera& camera = world.Get<Camera>("Main Camera");
    const Vec3 screen =
        camera.WorldToScreenPoint(world.PlayerTransform().Position() - Vec3{0, 0, 1});
    EXPECT_NEAR(indicator().GetTransform().Position().x, screen.x, 1e-3f);
    EXPECT_NEAR(indicator().GetTransform().Position().y, screen.y, 1e-3f);
}

TEST_F(CarryTest, ColumnRisesInStepsOfPointSixAndEachItemSettlesExactlyInItsSlot) {
    StandAt("Ball Shelf");
    world.Step();
    ASSERT_EQ(player().CarriedCount(), 1u);
    Transform& first = *player().TotalItems()[0].Get();
    const Transform* hand = &world.Named("Hand Point").GetTransform();
    EXPECT_EQ(first.Parent(), hand);
    EXPECT_EQ(first.LocalRotation(), Quat::Identity());
    world.RunSeconds(1.0);
    // The limit of 2 ends the taking here; the next second lets the second ball finish its flight.
    ASSERT_EQ(player().CarriedCount(), 2u);
    world.RunSeconds(1.0);
    EXPECT_EQ(first.LocalPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(player().TotalItems()[1]->LocalPosition(), (Vec3{0, 0.6f, 0}));
    EXPECT_TRUE(world.Get<Animator>("Player").GetBool("WithBall"));
}

TEST_F(CarryTest, TakenItemKeepsItsWorldPositionWhenReparented) {
    Transform& ball = world.MakeItem("Ball", {3, 1.5f, -2});
    player().TakeItem(PickableType::Ball, ball);
    EXPECT_EQ(ball.Parent(), &world.Named("Hand Point").GetTransform());
    // Checked before any step, so the flight has not moved the ball yet. The small tolerance
    // covers the way through the hand's local coordinates.
    EXPECT_NEAR(Distance(ball.Position(), {3, 1.5f, -2}), 0.0f, 1e-4f);
}

TEST_F(CarryTest, SourceInRangeGivesOneItemPerPause) {
    player().IncreaseItemLimit();
    StandAt("Ball Shelf");
    std::vector<int> takenAt;
    for (int frame = 0; frame < 60; ++frame) {
        const std::size_t before = player().CarriedCount();
        world.Step();
        if (player().CarriedCount() > before) {
            takenAt.push_back(frame);
        }
    }
    // With pauses of at most 19 frames a fourth take would fall at about frame 57, inside the 60,
    // so the count of three also shows the raised limit at work.
    ASSERT_EQ(takenAt.size(), 3u);
    for (std::size_t i = 1; i < takenAt.size(); ++i) {
        const int gap = takenAt[i] - takenAt[i - 1];
        EXPECT_GE(gap, 18);  // 0.3 s
        EXPECT_LE(gap, 19);  // the delayed call runs after the frame hooks of its frame
    }
}

TEST_F(CarryTest, TwoSourcesInRangeEachGiveAnItemInTheSameFrameEvenPastTheLimit) {
    // Put the box shelf right beside the ball shelf; both are in the pick-up box.
    Transform& boxShelf = world.Named("Box Shelf").GetTransform();
    boxShelf.SetPosition(world.Named("Ball Shelf").GetTransform().Position() + Vec3{0, 0, 0.8f});
    world.PlayerTransform().SetPosition({10, 0, 0.4f});
    Give(PickableType::Ball);
    ASSERT_EQ(player().CarriedCount(), 1u);
    world.Step();
    // One ball held and a limit of 2 leave room for one item, yet both shelves give: the limit
    // does not stop the second source within the same frame.
    ASSERT_EQ(player().CarriedCount(), 3u);
    EXPECT_EQ(player().Carried().OfKind(PickableType::Ball).size(), 2u);
    EXPECT_EQ(player().Carried().OfKind(PickableType::Box).size(), 1u);
    // The ball's take filled the hands and showed the indicator; the box's take left it.
    EXPECT_TRUE(indicator().ActiveSelf());
}

TEST_F(CarryTest, HandOverGivesTheTopOfTheAskedKindAndRelaysTheColumn) {
    struct Case {
        const char* what;
        PickableType asked;
        int givenIndex;  // of ball, box, ball
        // Height of the second ball after the hand-over; negative when that ball is the one given
        // away. Without the box it drops from slot 2 (1.2) to slot 1 (0.6).
        float upperBallHeight;
    };
    for (Case c :
         {Case{"ball", PickableType::Ball, 2, -1.0f}, Case{"box", PickableType::Box, 1, 0.6f}}) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so that items, limit and indicator do not carry over from the
        // one before.
        GameTestScene fresh;
        ASSERT_TRUE(fresh.loaded);
        fresh.Start();
        fresh.Step();
        Player& carrier = fresh.ThePlayer();
        // Raises the limit to 3, so that the three items fill the hands and the hand-over has an
        // indicator to hide.
        carrier.IncreaseItemLimit();
        Transform* items[3];
        const PickableType kinds[3] = {PickableType::Ball, PickableType::Box, PickableType::Ball};
        for (int i = 0; i < 3; ++i) {
            items[i] = &fresh.MakeItem(i == 1 ? "Food Box" : "Ball", {1, 1, 1});
            carrier.TakeItem(kinds[i], *items[i]);
        }
        fresh.RunSeconds(1.1);
        ASSERT_TRUE(fresh.Named("Max Count").ActiveSelf());
        const Vec3 before = items[c.givenIndex]->Position();

        Transform* given = carrier.IsCanGetItem(c.asked);
        ASSERT_EQ(given, items[c.givenIndex]);
        // The item leaves the hand but keeps its place in the world, so the receiver can move it
        // on from there.
        EXPECT_EQ(given->Parent(), nullptr);
        EXPECT_NEAR(Distance(given->Position(), before), 0.0f, 1e-4f);
        EXPECT_EQ(carrier.CarriedCount(), 2u);
        EXPECT_FALSE(fresh.Named("Max Count").ActiveSelf());
        if (c.upperBallHeight >= 0) {
            EXPECT_FLOAT_EQ(items[2]->LocalPosition().y, c.upperBallHeight);
        }
        EXPECT_TRUE(fresh.Get<Animator>("Player").GetBool("WithBall"));
    }
}

// The two halves fix the order inside IsCanGetItem: empty hands return before the indicator is
// touched, whereas the search for the kind comes after it is hidden.
TEST_F(CarryTest, HandOverOfAMissingKindGivesNothing) {
    // Empty hands: nothing, and the indicator is left alone.
    indicator().SetActive(true);
    EXPECT_EQ(player().IsCanGetItem(PickableType::Ball), nullptr);
    EXPECT_TRUE(indicator().ActiveSelf());

    // Only boxes: nothing, the boxes stay, but the call hides the indicator.
    Transform& box1 = Give(PickableType::Box);
    Transform& box2 = Give(PickableType::Box);
    world.RunSeconds(1.1);
    ASSERT_TRUE(indicator().ActiveSelf());
    EXPECT_EQ(player().IsCanGetItem(PickableType::Ball), nullptr);
    EXPECT_FALSE(indicator().ActiveSelf());
    ASSERT_EQ(player().CarriedCount(), 2u);
    EXPECT_EQ(box1.LocalPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(box2.LocalPosition(), (Vec3{0, 0.6f, 0}));
}

TEST_F(CarryTest, LastItemGoneClearsTheCarryingPose) {
    Give(PickableType::Ball);
    world.RunSeconds(1.1);
    const Animator& anim = world.Get<Animator>("Player");
    ASSERT_TRUE(anim.GetBool("WithBall"));
    ASSERT_NE(player().IsCanGetItem(PickableType::Ball), nullptr);
    // The pose is cleared within the call itself, with no step in between. GetItem below must do
    // the same, and answers null once the hands are empty.
    EXPECT_FALSE(anim.GetBool("WithBall"));

    Give(PickableType::Box);
    world.RunSeconds(1.1);
    ASSERT_NE(player().GetItem(), nullptr);
    EXPECT_FALSE(anim.GetBool("WithBall"));
    EXPECT_EQ(player().GetItem(), nullptr);
}

TEST_F(CarryTest, BinSideTakeIsAlwaysTheLastTakenAndLeavesTheRestInPlace) {
    player().IncreaseItemLimit();
    Transform& ball1 = Give(PickableType::Ball);
    Transform& box = Give(PickableType::Box);
    Transform& ball2 = Give(PickableType::Ball);
    world.RunSeconds(1.1);
    EXPECT_EQ(player().GetItem(), &ball2);
    EXPECT_EQ(ball2.Parent(), &world.Named("Hand Point").GetTransform());  // the bin moves it
    EXPECT_FALSE(indicator().ActiveSelf());
    EXPECT_EQ(player().GetItem(), &box);
    // The list kept for each kind shrinks together with the column: once the second ball is gone,
    // the first is the top ball again.
    EXPECT_EQ(player().Carried().OfKind(PickableType::Ball).back().Get(), &ball1);
    EXPECT_EQ(ball1.LocalPosition(), (Vec3{0, 0, 0}));
}

TEST_F(CarryTest, FlyingItemRelaidByAHandOverStillEndsInTheSlotItWasGiven) {
    player().IncreaseItemLimit();
    Give(PickableType::Ball);
    Give(PickableType::Box);
    Transform& flying = Give(PickableType::Ball);  // bound for slot 2
    world.Step();
    // The box leaves slot 1, so the ball bound for slot 2 is re-laid at 0.6. Its flight keeps the
    // target it began with, 2 * 0.6 = 1.2, and takes it back there.
    ASSERT_NE(player().IsCanGetItem(PickableType::Box), nullptr);
    EXPECT_FLOAT_EQ(flying.LocalPosition().y, 0.6f);  // re-laid at once
    world.RunSeconds(1.1);
    EXPECT_FLOAT_EQ(flying.LocalPosition().y, 1.2f);  // carried back by its own flight
}

TEST_F(CarryTest, ShowItemsActivatesEveryCarriedItem) {
    Transform& ball = Give(PickableType::Ball);
    Transform& box = Give(PickableType::Box);
    // Switches off one item of each kind, so that showing only balls or only boxes would fail.
    ball.GetObject().SetActive(false);
    box.GetObject().SetActive(false);
    player().ShowItems();
    EXPECT_TRUE(ball.GetObject().ActiveSelf());
    EXPECT_TRUE(box.GetObject().ActiveSelf());
    EXPECT_TRUE(world.Get<Animator>("Player").GetBool("WithBall"));
}

}  // namespace
}  // namespace pinfall::test
