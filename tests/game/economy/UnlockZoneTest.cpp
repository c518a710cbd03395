#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/economy/NewZone.h"
#include "game/economy/UnlockZone.h"
#include "game/economy/ZonesScene.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"

namespace pinfall::test {
namespace {

class UnlockZoneTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(world.loaded) << world.Problems(); }
    void Start() {
        world.Start();
        world.Step();
    }
    // Looks the zone up by name on each call, so it fits while the zone exists; tests that outlast
    // it take a Ref first.
    UnlockZone& zone() { return world.Get<UnlockZone>("Zone A"); }
    std::string Label() {
        const Text* label = zone().CostText();
        return label != nullptr ? label->GetText() : "(none)";
    }
    // The labels the zone shows at the end of each frame, from now until it is gone (at
    // most `frames` frames), each new one once.
    std::vector<std::string> LabelsOver(int frames, Ref<UnlockZone> watched) {
        std::vector<std::string> seen;
        Ref<Text> label = watched->CostText();
        // The text is recorded before the step, so the label at the start is included, and the
        // loop ends once the label is destroyed.
        for (int i = 0; i < frames && label; ++i) {
            if (seen.empty() || seen.back() != label->GetText()) {
                seen.push_back(label->GetText());
            }
            world.Step();
        }
        return seen;
    }

    ZonesScene world;
};

TEST_F(UnlockZoneTest, PriceLabelsUseTheGeneralDecimalForm) {
    // Whole prices show no decimal point, and a minus sign follows the dollar sign.
    EXPECT_EQ(PaidZone::PriceLabel(500.0f), "$500");
    EXPECT_EQ(PaidZone::PriceLabel(9.5f), "$9.5");
    EXPECT_EQ(PaidZone::PriceLabel(-0.5f), "$-0.5");
    EXPECT_EQ(PaidZone::PriceLabel(0.0f), "$0");
}

TEST_F(UnlockZoneTest, WithTheDefaultsTenTicksBuyTheZoneAndRevealTheNextWithTheArrow) {
    world.GiveCash(25);
    world.StandAt("Zone A");
    Start();
    Ref<UnlockZone> watched(&zone());
    EXPECT_EQ(Label(), "$10");
    EXPECT_FALSE(world.Named("Prize A").ActiveSelf());  // hidden at creation
    Object& next = world.Named("Zone B");

    const double start = world.Now();
    const std::vector<std::string> labels = LabelsOver(120, watched);
    // The tick that reaches $0 removes the zone with its icon in the same frame.
    EXPECT_EQ(labels, (std::vector<std::string>{"$10", "$9", "$8", "$7", "$6", "$5", "$4", "$3",
                                                "$2", "$1"}));
    EXPECT_FALSE(watched);
    // The tolerance is two frames, as the buying tick can fall on either side of a frame boundary.
    EXPECT_NEAR(world.Now() - start, 1.0, 2.0 / 60.0);  // ten ticks of 0.1 s
    EXPECT_EQ(world.ThePlayer().Cash(), 15.0f);
    EXPECT_TRUE(world.Named("Prize A").ActiveSelf());
    EXPECT_TRUE(next.ActiveSelf());
    EXPECT_EQ(world.ThePlayer().ArrowTarget(), &next.GetTransform());
    // The icon and the paying area went with the zone.
    for (const char* gone : {"Zone A Icon", "Zone A Area", "Zone A"}) {
        EXPECT_THROW(world.Named(gone), std::runtime_error) << gone;
    }
    world.RunSeconds(1.0);
    EXPECT_EQ(world.ThePlayer().Cash(), 15.0f);
}

TEST_F(UnlockZoneTest, FirstFrameMovesTheIconOntoTheScreenAndTheAreaUnderTheWorldCanvas) {
    Start();
    const Transform& icon = world.Named("Zone A Icon").GetTransform();
    const Transform& area = world.Named("Zone A Area").GetTransform();
    ASSERT_NE(icon.Parent(), nullptr);
    EXPECT_TRUE(icon.Parent()->GetObject().GetComponent<Canvas>()->IsScreenOverlay());
    ASSERT_NE(area.Parent(), nullptr);
    EXPECT_FALSE(area.Parent()->GetObject().GetComponent<Canvas>()->IsScreenOverlay());
    EXPECT_NEAR(Distance(area.Position(), {-8, 0, -10}), 0.0f, 1e-4f);  // kept its place
    // The icon is expected over the point 3 units above the area, so its place on the screen
    // depends on the camera.
    const Vec3 screen =
        world.Get<Camera>("Main Camera").WorldToScreenPoint(area.Position() + Vec3{0, 3, 0});
    EXPECT_NEAR(icon.Position().x, screen.x, 1e-2f);
    EXPECT_NEAR(icon.Position().y, screen.y, 1e-2f);
}

// On a screen twice the reference size the price grows with the canvas, as every other
// label does, whatever scale the icon had in the world.
TEST_F(UnlockZoneTest, TheIconOnTheScreenTakesTheCanvasScale) {
    world.scene.Service<Screen>().SetSize(1080, 1920);
    Start();
    const Transform& icon = world.Named("Zone A Icon").GetTransform();
    EXPECT_NEAR(icon.LossyScale().x, 2.0f, 1e-4f);
    EXPECT_NEAR(icon.LossyScale().y, 2.0f, 1e-4f);
}

TEST_F(UnlockZoneTest, AWalletShortOfAFullTickPaysWhatItCanAndThePriceStops) {
    world.GiveCash(5);
    world.StandAt("Zone A");
    Start();
    // Five ticks of 1 empty the wallet; the ticks after them find no cash and leave the price at
    // 10 - 5 = 5.
    world.RunSeconds(2.0);
    EXPECT_EQ(world.ThePlayer().Cash(), 0.0f);
    EXPECT_EQ(zone().Cost(), 5.0f);
    EXPECT_EQ(Label(), "$5");
}

TEST_F(UnlockZoneTest, LeavingKeepsWhatWasPaidAndComingBackContinues) {
    world.GiveCash(20);
    world.StandAt("Zone A");
    Start();
    // Four ticks (0.1 s each from the first frame), then away.
    world.StepUntil([&] { return zone().Cost() <= 6.0f; }, 120);
    // Leaving directly after the fourth tick puts the player away before a fifth is due.
    world.StandAway();
    world.RunSeconds(1.0);
    EXPECT_EQ(Label(), "$6");
    EXPECT_EQ(world.ThePlayer().Cash(), 16.0f);  // nothing refunded
    world.StandAt("Zone A");
    Ref<UnlockZone> watched(&zone());
    // The 6 still owed take six ticks, 0.6 s, and 0.1 s is left as margin.
    world.RunSeconds(0.7);
    EXPECT_FALSE(watched);
    EXPECT_EQ(world.ThePlayer().Cash(), 10.0f);
}

TEST_F(UnlockZoneTest, TheLastPaymentIsWholeSoAPriceOfTwoAndAHalfIsBoughtInTheThirdTick) {
    SetField(zone(), "_cost", 2.5f);
    world.GiveCash(20);
    world.StandAt("Zone A");
    Start();
    Ref<UnlockZone> watched(&zone());
    std::vector<float> costs;
    for (int i = 0; i < 60 && watched; ++i) {
        const float before = watched->Cost();
        world.Step();
        // The zone may have been destroyed in the step, so `watched` is tested before it is used.
        // The expected 1.5 and 0.5 are exact in binary, which permits comparing the floats for
        // equality.
        if (watched && watched->Cost() != before) {
            costs.push_back(watched->Cost());
        }
        if (!watched) {
            break;
        }
    }
    EXPECT_EQ(costs, (std::vector<float>{1.5f, 0.5f}));
    EXPECT_FALSE(watched);  // bought in the tick that took it to -0.5
    // Three payments of 1 were taken; the half paid over the price is not given back.
    EXPECT_EQ(world.ThePlayer().Cash(), 17.0f);
}

TEST_F(UnlockZoneTest, AZoneNotForSaleRemovesItselfAndLeavesWhatItWouldSell) {
    world.GiveCash(20);
    world.StandAt("Zone Free");
    Start();
    world.RunSeconds(2.0);
    EXPECT_THROW(world.Named("Zone Free"), std::runtime_error);
    EXPECT_THROW(world.Named("Zone Free Icon"), std::runtime_error);  // went with it, unshown
    EXPECT_TRUE(world.Named("Prize Free").ActiveSelf());
    EXPECT_EQ(world.ThePlayer().Cash(), 20.0f);
}

TEST_F(UnlockZoneTest, ANextObjectAlreadyActiveGetsNoArrow) {
    // Switched on before the start, so the purchase finds nothing to reveal.
    world.Named("Zone B").SetActive(true);
    world.GiveCash(20);
    world.StandAt("Zone A");
    Start();
    world.RunSeconds(1.5);
    EXPECT_TRUE(world.Named("Prize A").ActiveSelf());
    EXPECT_TRUE(world.Named("Zone B").ActiveSelf());
    EXPECT_EQ(world.ThePlayer().ArrowTarget(), nullptr);
}

TEST_F(UnlockZoneTest, NothingIsPaidWhileTheZoneOrItsParentIsSwitchedOff) {
    world.GiveCash(20);
    world.StandAt("Zone A");
    Start();
    // The repeating call keeps running while the zones' parent is inactive; the tick
    // itself refuses.
    world.Named("Zones").SetActive(false);
    world.RunSeconds(1.0);
    EXPECT_EQ(world.ThePlayer().Cash(), 20.0f);
    world.Named("Zones").SetActive(true);
    // Where the next tick falls is not fixed here, so 0.25 s may hold two or three; the check asks
    // for some payment and no exact amount.
    world.RunSeconds(0.25);
    EXPECT_LT(world.ThePlayer().Cash(), 20.0f);
}

TEST_F(UnlockZoneTest, ANewAreaRemovesItsWallAndHidesItsDoorLeavesWhenItOpens) {
    Start();
    Object& room = world.Named("Back Room");
    // Held by Ref because the wall is destroyed, while the leaves are switched off and can still
    // be looked up by name.
    Ref<Object> wall(&world.Named("Back Wall"));
    EXPECT_TRUE(world.Named("Enter Leaf").ActiveSelf());
    room.SetActive(true);
    world.Step();
    // Switched off in the frame the area opened (navigation and physics lose it at once),
    // gone after it.
    EXPECT_FALSE(wall);
    EXPECT_FALSE(world.Named("Enter Leaf").ActiveSelf());
    EXPECT_FALSE(world.Named("Exit Leaf").ActiveSelf());
    EXPECT_TRUE(world.Named("Back Door").ActiveSelf());
}

}  // namespace
}  // namespace pinfall::test
