/*
 * Plays an upgrade zone from first payment to finished upgrade and checks how near the player must
 * stand to pay. The scene is only loaded at first: cash and position are set before Start, then
 * frames are stepped and the result is read from the zone's cost, the lane, the player's cash and
 * the floating texts. The distance test builds its own scene per offset, so no payment carries
 * over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/economy/Upgrade.h"
#include "game/economy/ZonesScene.h"
#include "game/lane/Track.h"
#include "platform/ui/Canvas.h"

namespace pinfall::test {
namespace {

class UpgradeTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(world.loaded) << world.Problems(); }
    void Start() {
        world.Start();
        world.Step();
    }
    Upgrade& zone() { return world.Get<Upgrade>("Upgrade Zone"); }
    Track& lane() { return world.Get<Track>("Lane"); }
    // The floating texts that read `message`.
    int TextsReading(const std::string& message) {
        int count = 0;
        for (const auto& object : world.scene.Objects()) {
            if (object != nullptr && !object->IsTemplate() && object->ActiveSelf()) {
                if (const Text* text = object->GetComponent<Text>();
                    text != nullptr && text->GetText() == message) {
                    ++count;
                }
            }
        }
        return count;
    }

    ZonesScene world;
};

TEST_F(UpgradeTest, FiveHundredTicksOfAHundredthTakeFiveSecondsAndUpgradeTheLaneOnce) {
    world.GiveCash(600);
    world.StandAt("Upgrade Point");
    Start();
    // Tells when the zone is gone: it must still hold after 4.9 s and turn false within the next
    // 12 frames.
    Ref<Upgrade> watched(&zone());
    ASSERT_NE(zone().Icon(), nullptr);
    EXPECT_TRUE(zone().Icon()->ActiveSelf());  // the copy, shown on the screen canvas
    EXPECT_NE(zone().Icon()->GetTransform().Parent()->GetObject().GetComponent<Canvas>(), nullptr);
    EXPECT_EQ(zone().CostText()->GetText(), "$500");

    world.RunSeconds(4.9);
    ASSERT_TRUE(watched);
    EXPECT_FALSE(lane().IsUpgraded());
    // At 0.01 s a tick and 1 cash a tick, 4.9 s make 490 ticks, and 500 - 490 leaves 10.
    EXPECT_NEAR(zone().Cost(), 10.0f, 2.0f);  // several ticks a frame, not one
    Ref<Object> icon(zone().Icon());
    EXPECT_TRUE(world.StepUntil([&] { return !watched; }, 12));
    EXPECT_FALSE(icon);
    EXPECT_TRUE(lane().IsUpgraded());
    EXPECT_EQ(world.ThePlayer().Cash(), 100.0f);
    EXPECT_EQ(TextsReading("AUTO REFRESH!"), 1);
    // Three more seconds beside the point show that nothing is charged twice: 600 - 500 stays 100.
    world.RunSeconds(3.0);
    EXPECT_TRUE(lane().IsUpgraded());
    EXPECT_EQ(world.ThePlayer().Cash(), 100.0f);
}

TEST_F(UpgradeTest, ThePlayerPaysOnlyCloserThanOneUnitToThePoint) {
    struct Case {
        float offset;
        bool pays;
    };
    // The limit is strict, so exactly 1.0 does not pay. In 0.2 s about 20 of the 50 cash can go,
    // enough to see a drop.
    for (const Case c : {Case{0.9f, true}, Case{1.0f, false}, Case{1.5f, false}}) {
        ZonesScene fresh;
        ASSERT_TRUE(fresh.loaded) << fresh.Problems();
        fresh.GiveCash(50);
        const Vec3 point = fresh.Named("Upgrade Point").GetTransform().Position();
        // Sideways along x, on the same height.
        fresh.PlayerTransform().SetPosition(point + Vec3{c.offset, 0, 0});
        fresh.Start();
        fresh.RunSeconds(0.2);
        EXPECT_EQ(fresh.ThePlayer().Cash() < 50.0f, c.pays) << "offset " << c.offset;
    }
}

}  // namespace
}  // namespace pinfall::test
