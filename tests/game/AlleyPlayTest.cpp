#include <gtest/gtest.h>

#include "game/player/Player.h"
#include "game/player/UI.h"
#include "platform/ui/Text.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// The first loop of the shipped level, played as a player would: stand at the ball shelf
// until the hands are full, walk right to the bin, and watch it empty them.
TEST(AlleyPlay, FillTheHandsAtTheShelfThenEmptyThemIntoTheBin) {
    GameTestScene world(ReadFixture("../../assets/scenes/alley.json"), true);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    Player& player = *world.scene.FindFirst<Player>();
    Object& maxCount = world.Named("Max count");

    world.RunSeconds(2.0);
    EXPECT_EQ(player.TotalItems().size(), 3u) << "the carry limit: 2, and 1 for the open lane";
    EXPECT_TRUE(maxCount.ActiveSelf()) << "full hands show the indicator";

    // A drag to the right of 100 pixels walks at full speed toward +x, where the bin stands.
    world.pointer.Add(world.Now() + 0.01, PointerTimeline::Action::Down, {270, 300});
    world.pointer.Add(world.Now() + 0.05, PointerTimeline::Action::Move, {370, 300});
    world.pointer.Add(world.Now() + 0.40, PointerTimeline::Action::Up, {370, 300});
    const float startX = player.GetTransform().Position().x;
    world.RunSeconds(2.5);
    EXPECT_GT(player.GetTransform().Position().x, startX + 2.0f);
    EXPECT_TRUE(player.TotalItems().empty()) << "the bin took every ball";
    EXPECT_FALSE(maxCount.ActiveSelf());
    EXPECT_EQ(player.Cash(), 0.0f) << "the walk passes the lane's rack without racking";
}

}  // namespace
}  // namespace pinfall::test
