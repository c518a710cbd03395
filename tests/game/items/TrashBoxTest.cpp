/*
 * Checks how the trash box takes carried items from the player, flies them into its mouth and
 * destroys them. A test hands items to the player, usually lets them settle in the hand, moves the
 * bin next to the figure and steps the scene frame by frame. The bin acts during those steps, so
 * the results are read from the player's carried items, the bin's cooldown and references that
 * turn empty once an item is destroyed.
 */
#include <gtest/gtest.h>

#include "game/items/TrashBox.h"
#include "platform/animation/Animator.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

class TrashBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        world.Start();
        world.Step();
    }
    Player& player() { return world.ThePlayer(); }
    TrashBox& bin() { return world.Get<TrashBox>("Trash Box"); }
    // Any kind other than Ball gets a Food Box. The item still has to fly into the hand, so tests
    // that need it settled run 1.1 s before bringing the bin near.
    Transform& Give(PickableType kind) {
        Transform& item =
            world.MakeItem(kind == PickableType::Ball ? "Ball" : "Food Box", {0, 1, 0});
        player().TakeItem(kind, item);
        return item;
    }
    // Puts the bin `distance` units beside the figure, at the same height.
    void BinAt(float distance) {
        world.Named("Trash Box")
            .GetTransform()
            .SetPosition(world.PlayerTransform().Position() + Vec3{distance, 0, 0});
    }

    GameTestScene world;
};

TEST_F(TrashBoxTest, TakesTheLastTakenFirstHalfASecondApartAndDestroysEachAfterPointEight) {
    player().IncreaseItemLimit();
    // Braced initialisers run left to right, so index 0 is taken first and index 2 ends up on top.
    Ref<Transform> items[3] = {&Give(PickableType::Ball), &Give(PickableType::Box),
                               &Give(PickableType::Ball)};
    world.RunSeconds(1.1);
    BinAt(1.0f);

    // -1 means not seen yet; the checks below keep only the first frame in which each event shows.
    int leftAt[3] = {-1, -1, -1};
    int goneAt[3] = {-1, -1, -1};
    // 180 frames are 3 s. The last item leaves about 60 frames after the first and is gone 48
    // later, which fits with room to spare.
    for (int frame = 0; frame < 180; ++frame) {
        world.Step();
        for (int i = 0; i < 3; ++i) {
            bool carried = false;
            for (const auto& held : player().TotalItems()) {
                carried = carried || held == items[i];
            }
            if (!carried && leftAt[i] < 0) {
                leftAt[i] = frame;
            }
            if (!items[i] && goneAt[i] < 0) {
                goneAt[i] = frame;
            }
        }
    }
    // Upper ball, then the box, then the lower ball.
    EXPECT_LT(leftAt[2], leftAt[1]);
    EXPECT_LT(leftAt[1], leftAt[0]);
    // At 60 frames a second, 30 frames are the half second between two takes.
    EXPECT_NEAR(leftAt[1] - leftAt[2], 30, 1);
    EXPECT_NEAR(leftAt[0] - leftAt[1], 30, 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(goneAt[i], 0);
        EXPECT_NEAR(goneAt[i] - leftAt[i], 48, 1);  // 0.8 s
    }
    EXPECT_EQ(player().CarriedCount(), 0u);
}

TEST_F(TrashBoxTest, ItemFliesTowardTheMouthAndShrinks) {
    Transform& ball = Give(PickableType::Ball);
    world.RunSeconds(1.1);
    BinAt(1.0f);
    // Read after the bin has moved, because the mouth is a child that moves with it.
    const Vec3 mouth = world.Named("Trash Box").GetTransform().Child(0).Position();
    const float startDistance = Distance(ball.Position(), mouth);
    const float startScale = ball.LocalScale().x;
    // 0.5 s is short of the 0.8 s flight, so the ball still exists and the plain reference to it
    // stays valid.
    world.Step(30);
    ASSERT_EQ(player().CarriedCount(), 0u);
    EXPECT_LT(Distance(ball.Position(), mouth), 0.5f * startDistance);
    EXPECT_LT(ball.LocalScale().x, startScale);
    EXPECT_GT(ball.LocalScale().x, 0.0f);
}

TEST_F(TrashBoxTest, TakesOnlyFromAFigureCloserThanOneAndAHalfUnits) {
    struct Case {
        float distance;
        bool taken;
    };
    // The limit itself is excluded: 1.5 is refused and 1.45 accepted.
    for (Case c : {Case{1.5f, false}, Case{2.0f, false}, Case{1.45f, true}}) {
        SCOPED_TRACE(c.distance);
        // A scene of its own for each case keeps a cooldown or a carried item from reaching the
        // next one.
        GameTestScene fresh;
        ASSERT_TRUE(fresh.loaded);
        fresh.Start();
        fresh.Step();
        Player& carrier = fresh.ThePlayer();
        carrier.TakeItem(PickableType::Ball, fresh.MakeItem("Ball", {0, 1, 0}));
        fresh.RunSeconds(1.1);
        Transform& figure = fresh.PlayerTransform();
        fresh.Named("Trash Box")
            .GetTransform()
            .SetPosition(figure.Position() + Vec3{0, 0, c.distance});
        fresh.Step(3);
        EXPECT_EQ(carrier.CarriedCount(), c.taken ? 0u : 1u);
        EXPECT_EQ(fresh.Get<TrashBox>("Trash Box").IsCoolingDown(), c.taken);
    }
}

TEST_F(TrashBoxTest, ItemDestroyedWhileStillFlyingIntoTheHandEndsThatFlightQuietly) {
    // From far away the flight into the hand outlasts the bin's 0.8 s.
    Ref<Transform> far = &world.MakeItem("Ball", {400, 1, 0});
    player().TakeItem(PickableType::Ball, *far);
    BinAt(1.0f);
    world.Step();
    ASSERT_EQ(player().CarriedCount(), 0u);
    world.RunSeconds(1.5);
    EXPECT_FALSE(far);
    EXPECT_FALSE(world.Get<Animator>("Player").GetBool("WithBall"));
}

TEST_F(TrashBoxTest, EmptyHandsStartNoPause) {
    BinAt(0.5f);
    // The figure is in range for three frames, so only the empty hands can explain the missing
    // pause.
    world.Step(3);
    EXPECT_FALSE(bin().IsCoolingDown());
    Give(PickableType::Box);
    world.Step();
    EXPECT_EQ(player().CarriedCount(), 0u);  // taken at once, no pause was running
    EXPECT_TRUE(bin().IsCoolingDown());
}

}  // namespace
}  // namespace pinfall::test
