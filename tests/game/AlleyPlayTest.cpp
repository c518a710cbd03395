#include <gtest/gtest.h>

#include "game/player/Player.h"
#include "game/player/UI.h"
#include "platform/ui/Text.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// The first loop of the shipped level, played as a player would: stand at the ball shelf
// until the hands are full, walk to the bin, and watch it empty them.
TEST(AlleyPlay, FillTheHandsAtTheShelfThenEmptyThemIntoTheBin) {
    GameTestScene world(ReadFixture("../../assets/scenes/alley.json"), true);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    Player& player = *world.scene.FindFirst<Player>();
    Object& maxCount = world.Named("Max count");

    world.RunSeconds(2.0);
    EXPECT_EQ(player.TotalItems().size(), 3u) << "the carry limit: 2, and 1 for the open lane";
    EXPECT_TRUE(maxCount.ActiveSelf()) << "full hands show the indicator";

    // Round the shelf's right end and down to the bin in the front corner, where it stands
    // off every walkway; its reach is 1.5 units.
    const Vec3 bin = world.Named("Trash bin").GetTransform().Position();
    EXPECT_TRUE(world.WalkThrough({{0.0f, 0, 1.0f}, {bin.x + 0.6f, 0, bin.z + 1.0f}}, 4.0));
    world.RunSeconds(2.0);
    EXPECT_TRUE(player.TotalItems().empty()) << "the bin took every ball";
    EXPECT_FALSE(maxCount.ActiveSelf());
    EXPECT_EQ(player.Cash(), 0.0f) << "the walk passes no rack";
}

// The help arrow belongs to the figure: it rides above the player's head wherever they walk
// and keeps pointing at its target.
TEST(AlleyPlay, TheHelpArrowTravelsWithThePlayer) {
    GameTestScene world(ReadFixture("../../assets/scenes/alley.json"), true);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    Player& player = *world.scene.FindFirst<Player>();
    Object& arrow = world.Named("Help arrow");
    Object& target = world.Named("Spawn point");
    world.Step();
    player.SetArrowTarget(&target.GetTransform());
    const Vec3 lift = arrow.GetTransform().Position() - player.GetTransform().Position();
    EXPECT_GT(lift.y, 1.8f) << "above the figure's head";

    // Drag up the screen: the figure walks toward +z, away from the door.
    world.pointer.Add(world.Now() + 0.01, PointerTimeline::Action::Down, {270, 300});
    world.pointer.Add(world.Now() + 0.05, PointerTimeline::Action::Move, {270, 400});
    world.pointer.Add(world.Now() + 1.0, PointerTimeline::Action::Up, {270, 400});
    const Vec3 start = player.GetTransform().Position();
    for (int second = 0; second < 2; ++second) {
        world.RunSeconds(0.5);
        const Vec3 figure = player.GetTransform().Position();
        const Vec3 at = arrow.GetTransform().Position();
        EXPECT_NEAR(at.x, figure.x + lift.x, 1e-3f);
        EXPECT_NEAR(at.y, figure.y + lift.y, 1e-3f);
        EXPECT_NEAR(at.z, figure.z + lift.z, 1e-3f);
    }
    EXPECT_GT(player.GetTransform().Position().z, start.z + 2.0f) << "the figure walked";
    ASSERT_TRUE(arrow.ActiveInHierarchy());
    // Still pointing at the spawn point, back toward the door (-z).
    const Vec3 forward = arrow.GetTransform().Forward();
    const Vec3 toTarget =
        (target.GetTransform().Position() - arrow.GetTransform().Position()).Normalized();
    EXPECT_GT(Dot(forward, toTarget), 0.99f);
}

}  // namespace
}  // namespace pinfall::test
