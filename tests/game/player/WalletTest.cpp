/*
 * Checks that the player's cash and the amount on screen stay equal while money is loaded, spent
 * and added. SetUp only loads the scene. StartWith writes the opening amount before it starts the
 * scene, so the first frame carries that amount to the display, and a test that uses it must not
 * start the scene again.
 */
#include <gtest/gtest.h>

#include "game/player/UI.h"
#include "platform/ui/Text.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

class WalletTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(world.loaded) << world.Problems(); }
    void StartWith(float cash) {
        // The field is looked up by its name, so renaming it in the player means changing this
        // string too.
        const FieldInfo* field = Player::StaticType().FindField("_cash");
        field->set(world.ThePlayer(), FieldValue{cash});
        world.Start();
        world.Step();
    }
    Player& player() { return world.ThePlayer(); }
    const std::string& Shown() { return world.Get<Text>("Cash Label").GetText(); }
    // The display and the wallet agree, in number and in text.
    void ExpectDisplayMatches() {
        EXPECT_EQ(world.Get<UI>("UI").TotalCash(), player().Cash());
        // The label is compared separately, since the number could be right while the text is
        // stale.
        EXPECT_EQ(Shown(), UI::FormatAmount(player().Cash()));
    }

    GameTestScene world;
};

TEST_F(WalletTest, ShowsMoneyInItsGeneralDecimalForm) {
    struct Case {
        float amount;
        const char* text;
    };
    // A million must appear in full digits and not as 1e+06, and 0.1 must not show the extra
    // digits of its stored float.
    for (Case c : {Case{120, "120"}, Case{9.5f, "9.5"}, Case{0, "0"}, Case{0.1f, "0.1"},
                   Case{1234.25f, "1234.25"}, Case{1000000, "1000000"}}) {
        EXPECT_EQ(UI::FormatAmount(c.amount), c.text);
    }
}

TEST_F(WalletTest, FirstFrameFillsTheDisplayFromTheWallet) {
    EXPECT_EQ(Shown(), "?");  // the scene's own text until then
    StartWith(25);
    EXPECT_EQ(Shown(), "25");
    ExpectDisplayMatches();
}

TEST_F(WalletTest, UseCashPaysUpToTheWholeAmountAndRefusesBeyond) {
    StartWith(5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(player().UseCash(1)) << "payment " << i + 1;
        ExpectDisplayMatches();
    }
    EXPECT_EQ(player().Cash(), 0.0f);
    // Five payments of 1 use up the 5 exactly, so the sixth is refused and the cash never drops
    // below zero.
    EXPECT_FALSE(player().UseCash(1));
    EXPECT_EQ(player().Cash(), 0.0f);
    EXPECT_EQ(Shown(), "0");
}

TEST_F(WalletTest, UseCashOfTheWholeAmountLeavesZeroAndTooMuchChangesNothing) {
    StartWith(12.5f);
    // Refused as a whole: 13 against 12.5 takes nothing, not even the part that could be paid.
    EXPECT_FALSE(player().UseCash(13));
    EXPECT_EQ(player().Cash(), 12.5f);
    EXPECT_EQ(Shown(), "12.5");
    EXPECT_TRUE(player().UseCash(12.5f));
    EXPECT_EQ(player().Cash(), 0.0f);
    ExpectDisplayMatches();
}

TEST_F(WalletTest, AddCashShowsTheNewTotalAtOnce) {
    StartWith(0);
    player().AddCash(10);
    EXPECT_EQ(Shown(), "10");
    player().AddCash(5);
    player().AddCash(2.5f);
    EXPECT_EQ(Shown(), "17.5");
    // 10 + 5 + 2.5 - 7 leaves 10.5.
    ASSERT_TRUE(player().UseCash(7));
    ExpectDisplayMatches();
    EXPECT_EQ(Shown(), "10.5");
}

TEST_F(WalletTest, DisplayAsksForSixtyFramesPerSecond) {
    EXPECT_EQ(world.scene.GetTime().targetFrameRate, 0);
    world.Start();
    // The rate is set during Start, before any frame has been stepped.
    EXPECT_EQ(world.scene.GetTime().targetFrameRate, 60);
    EXPECT_EQ(world.Get<UI>("UI").Cash(), world.Named("Cash Icon").GetComponent<RectTransform>());
}

}  // namespace
}  // namespace pinfall::test
