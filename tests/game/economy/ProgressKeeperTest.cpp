#include <gtest/gtest.h>

#include "game/economy/Cashier.h"
#include "game/economy/ProgressKeeper.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// The cash a save keeps is the wallet with the piles by the tills and those on their way to
// it, so that money earned is never lost by saving before it is collected, nor counted twice
// once it lands. A plain till (a quarter second between piles), the player far from it.
TEST(ProgressKeeper, SavedCashHoldsThePilesOnTheFloorAndInFlightOnce) {
    GameTestScene world{ReadFixture("game/till_scene.json")};
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    ProgressKeeper keeper(world.scene);
    world.Step();
    Cashier& till = world.Get<Cashier>("Plain Till");
    Transform& customer = world.scene.CreateObject("Customer").GetTransform();
    till.AddCash(customer, 30);
    ASSERT_EQ(till.WaitingPiles().size(), 3u);
    EXPECT_EQ(keeper.Snapshot().cash, 30.0f);

    world.PlayerTransform().SetPosition(till.CashPlace()->Position());
    bool sawFlight = false;
    for (int frame = 0; frame < 120; ++frame) {
        world.Step();
        SCOPED_TRACE(frame);
        sawFlight = sawFlight || (till.MoneyFlying() > 0.0 && !till.WaitingPiles().empty());
        ASSERT_EQ(keeper.Snapshot().cash, 30.0f)
            << "wallet " << world.ThePlayer().Cash() << ", flying " << till.MoneyFlying();
    }
    EXPECT_TRUE(sawFlight) << "no moment with piles both waiting and flying";
    EXPECT_EQ(world.ThePlayer().Cash(), 30.0f);
    EXPECT_EQ(till.MoneyFlying(), 0.0);
}

}  // namespace
}  // namespace pinfall::test
