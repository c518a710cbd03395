/*
 * Follows a hire point from its free first helper through the paid ones to the end of its limit,
 * reading helpers, price label, icon and wallet. Loading happens in SetUp but the start is left to
 * the test, because the free hire comes with the start and some tests must change fields, cash or
 * the player's place first. Later hires come from the player standing at the spot while payments
 * run.
 */
#include <gtest/gtest.h>

#include "game/economy/SpawnHelper.h"
#include "game/economy/ZonesScene.h"
#include "game/helpers/Helper.h"

namespace pinfall::test {
namespace {

class SpawnHelperTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(world.loaded) << world.Problems(); }
    void Start() {
        world.Start();
        world.Step();
    }
    SpawnHelper& point() { return world.Get<SpawnHelper>("Hire Point"); }
    std::string Label() { return point().CostText()->GetText(); }
    // Stands at the spawn point until the next hire (at most `seconds`).
    StepOutcome PayForNextHire(double seconds = 3.0) {
        // The player stays at the spot after the hire, so payments go on toward the next one.
        const std::size_t before = point().Hired().size();
        world.StandAt("Hire Spot");
        return world.StepUntil([&] { return point().Hired().size() > before; },
                               static_cast<int>(seconds * 60));
    }

    ZonesScene world;
};

TEST_F(SpawnHelperTest, TheFirstHelperIsFreeAndStandsAtTheSpawnPointWithItsRotation) {
    Start();
    ASSERT_EQ(point().Hired().size(), 1u);
    Helper* helper = point().Hired()[0].Get();
    ASSERT_NE(helper, nullptr);
    const Transform& spot = world.Named("Hire Spot").GetTransform();
    EXPECT_NEAR(Distance(helper->GetTransform().Position(), spot.Position()), 0.0f, 0.05f);
    EXPECT_NEAR(helper->GetTransform().EulerAngles().y, 90.0f, 0.5f);
    EXPECT_FALSE(helper->GetObject().IsTemplate());
    EXPECT_EQ(helper->Agent()->Speed(), Helper::kWalkSpeed);  // the enable hook's speed
    // Counts the hires still open: 2 after the free one, 0 after two paid ones.
    EXPECT_EQ(point().Limit(), 2);
    EXPECT_EQ(Label(), "$10");
    EXPECT_TRUE(point().Icon()->ActiveSelf());
    EXPECT_EQ(world.ThePlayer().Cash(), 0.0f);
}

TEST_F(SpawnHelperTest, ALimitOfOneHiresTheFreeHelperAndFinishesAtOnce) {
    // Has to be set before the start, where the free hire uses up the one place.
    SetField(point(), "_limit", 1);
    world.GiveCash(50);
    world.StandAt("Hire Spot");
    Ref<Object> iconTemplate;
    // Picks the template itself, by its flag as well as its name; entries of the list can be null
    // and are skipped.
    for (const auto& object : world.scene.Objects()) {
        if (object != nullptr && object->IsTemplate() && object->Name() == "Price Icon") {
            iconTemplate = object.get();
        }
    }
    ASSERT_TRUE(iconTemplate);
    Start();
    EXPECT_EQ(point().Hired().size(), 1u);
    EXPECT_EQ(point().Limit(), 0);
    EXPECT_FALSE(point().Enabled());
    EXPECT_EQ(point().Icon(), nullptr);  // the copy is gone
    EXPECT_TRUE(iconTemplate);           // the template stays
    world.RunSeconds(2.0);
    EXPECT_EQ(world.ThePlayer().Cash(), 50.0f);
    EXPECT_EQ(point().Hired().size(), 1u);
}

TEST_F(SpawnHelperTest, EachPaidHireStartsAgainFromTheFullPriceUntilTheLastOne) {
    world.GiveCash(100);
    Start();
    ASSERT_TRUE(PayForNextHire());
    EXPECT_EQ(point().Hired().size(), 2u);
    EXPECT_EQ(Label(), "$10");
    EXPECT_EQ(world.ThePlayer().Cash(), 90.0f);
    // Six frames are 0.1 s, one tick of 1; the player still stands at the spot.
    world.Step(6);  // one more tick at the full price
    EXPECT_EQ(Label(), "$9");
    ASSERT_TRUE(PayForNextHire());
    EXPECT_EQ(point().Hired().size(), 3u);
    EXPECT_EQ(point().Limit(), 0);
    EXPECT_EQ(point().Icon(), nullptr);
    EXPECT_EQ(world.ThePlayer().Cash(), 80.0f);
    world.RunSeconds(2.0);  // finished: standing there takes nothing more
    EXPECT_EQ(world.ThePlayer().Cash(), 80.0f);
    EXPECT_EQ(point().Hired().size(), 3u);
}

TEST_F(SpawnHelperTest, AnOvershootIsNotCarriedIntoTheNextPrice) {
    SetField(point(), "_cost", 2.5f);
    world.GiveCash(100);
    Start();
    EXPECT_EQ(Label(), "$2.5");
    ASSERT_TRUE(PayForNextHire());
    // The price goes from 2.5 to 1.5, 0.5 and -0.5. The half overpaid is dropped, so the next
    // price is 2.5 again and not 2.
    EXPECT_EQ(world.ThePlayer().Cash(), 97.0f);  // three whole payments
    EXPECT_EQ(point().Cost(), 2.5f);
    EXPECT_EQ(Label(), "$2.5");
}

TEST_F(SpawnHelperTest, NoPaymentWhileThePlayerStandsAwayOrTheWalletIsShort) {
    // Half a unit is less than one payment of 1, and no part of it is taken.
    world.GiveCash(0.5f);
    world.StandAt("Hire Spot");
    Start();
    world.RunSeconds(1.0);
    EXPECT_EQ(Label(), "$10");
    EXPECT_EQ(world.ThePlayer().Cash(), 0.5f);
}

}  // namespace
}  // namespace pinfall::test
