/*
 * Follows the floating texts that the lane shows for rewards and for its upgrade, and the cash
 * that goes with them. A racked ball glides to its slot first, and cash and text arrive together
 * when it rests.
 */
#include <gtest/gtest.h>

#include "game/lane/StartedLaneTest.h"

namespace pinfall::test {
namespace {

using TrackRewardsTest = StartedLaneTest;

TEST_F(TrackRewardsTest, MoneyArrivesWithTheTextWhichRisesAndFadesInAboutASecond) {
    lane().AddBall(world.MakeBall(world.RackBox().Position()));
    float cash = 0.0f;
    Text* text = nullptr;
    for (int frame = 0; frame < 120 && text == nullptr; ++frame) {
        world.Step();
        const auto texts = world.FloatingTexts();
        if (!texts.empty()) {
            text = texts.front();
            // Cash is read in the very frame that first shows a text, so a later payment would be
            // caught.
            cash = world.ThePlayer().Cash();
        }
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(cash, 5.0f);  // credited the moment the text appears
    EXPECT_EQ(text->GetText(), "+5$");
    // The reference turns false once the text is destroyed, where the raw pointer would dangle.
    const Ref<Text> alive(text);
    const float startY = text->GetTransform().Position().y;
    world.RunSeconds(0.5);
    ASSERT_TRUE(alive);
    // Half of the one-second fade: 100 up, alpha 0.5.
    EXPECT_NEAR(text->GetTransform().Position().y - startY, 100.0f, 5.0f);
    EXPECT_NEAR(text->GetColor().a, 0.5f, 0.05f);
    world.RunSeconds(0.6);
    EXPECT_FALSE(alive);
}

TEST_F(TrackRewardsTest, AnInvisibleTemplateMakesTextsThatGoAtOnceButStillPay) {
    world.Get<Text>("Reward").SetColor({1, 1, 1, 0});
    lane().AddBall(world.MakeBall(world.RackBox().Position()));
    lane().AddBall(world.MakeBall(world.RackBox().Position() + Vec3{0, 0, 1}));
    world.RunSeconds(1.0);
    EXPECT_EQ(world.ThePlayer().Cash(), 10.0f);
    EXPECT_TRUE(world.FloatingTexts().empty());
}

TEST_F(TrackRewardsTest, ASecondUpgradeOnlyShowsTheMessageAgain) {
    lane().Upgrade({270, 400, 0});
    world.Step();
    auto texts = world.FloatingTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->GetText(), "AUTO REFRESH!");
    EXPECT_EQ(world.ThePlayer().Cash(), 0.0f);
    lane().Upgrade({270, 400, 0});
    world.Step();
    // The first message is still fading, so both are alive.
    EXPECT_EQ(world.FloatingTexts().size(), 2u);
    EXPECT_TRUE(lane().IsUpgraded());
    EXPECT_EQ(world.ThePlayer().Cash(), 0.0f);
}

}  // namespace
}  // namespace pinfall::test
