#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cafe/CafeScene.h"
#include "game/economy/Cashier.h"
#include "scene/SceneDump.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// A dump is a snapshot, not a saved game: it carries no pending delayed calls, so a pause
// that only such a call would end must not be written as still running.
TEST(DumpReloadTest, ADumpTakenDuringThePickUpPauseReloadsWithThePauseOver) {
    GameTestScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    world.Step();
    world.PlayerTransform().SetPosition(world.Named("Ball Shelf").GetTransform().Position());
    const StepOutcome took =
        world.StepUntil([&] { return world.ThePlayer().CarriedCount() > 0; }, 60);
    ASSERT_TRUE(took) << took;
    ASSERT_EQ(world.ThePlayer().CarriedCount(), 1u);
    ASSERT_TRUE(world.ThePlayer().IsCoolingDown());

    const std::string dumped = DumpScene(world.scene);
    const auto json = nlohmann::json::parse(dumped);
    for (const auto& object : json["objects"]) {
        if (object["name"] == "Player") {
            // Written clear, or left out as a fresh player's value, which is clear.
            EXPECT_EQ(object["components"]["Player"].value("_cooldownToTakeItem", false), false);
        }
    }

    GameTestScene reloaded(dumped);
    ASSERT_TRUE(reloaded.loaded) << reloaded.Problems();
    reloaded.Start();
    EXPECT_FALSE(reloaded.ThePlayer().IsCoolingDown());
    // It still carries what it took and, still at the shelf, takes again.
    const StepOutcome tookAgain =
        reloaded.StepUntil([&] { return reloaded.ThePlayer().CarriedCount() > 1; }, 60);
    EXPECT_TRUE(tookAgain) << tookAgain;
    EXPECT_EQ(reloaded.ThePlayer().CarriedCount(), 2u);
}

// The till's "may collect now" flag is the other way round: written set, so the reloaded till
// goes on collecting.
TEST(DumpReloadTest, ADumpTakenDuringTheTillsPauseReloadsReadyToCollect) {
    GameTestScene world(ReadFixture("game/till_scene.json"));
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    world.Step();
    Cashier& till = world.Get<Cashier>("Plain Till");
    till.AddCash(world.PlayerTransform(), 20);
    world.PlayerTransform().SetPosition(till.CashPlace()->Position());
    world.Step();
    ASSERT_TRUE(till.IsCollecting());
    // One pile waits; the one taken flies.
    ASSERT_EQ(till.WaitingPiles().size(), 1u);

    const std::string dumped = DumpScene(world.scene);
    GameTestScene reloaded(dumped);
    ASSERT_TRUE(reloaded.loaded) << reloaded.Problems();
    reloaded.Start();
    Cashier& again = reloaded.Get<Cashier>("Plain Till");
    EXPECT_FALSE(again.IsCollecting());
    EXPECT_EQ(again.WaitingPiles().size(), 1u) << "the waiting pile is the till's again";
    again.AddCash(reloaded.PlayerTransform(), 10);
    // The flight in the air went back on the stack: three piles to collect, and all are.
    const StepOutcome collected =
        reloaded.StepUntil([&] { return again.WaitingPiles().empty(); }, 60);
    EXPECT_TRUE(collected) << collected << ": the reloaded till collects again";
    reloaded.Step(60);
    EXPECT_FLOAT_EQ(reloaded.ThePlayer().Cash() - world.ThePlayer().Cash(), 30.0f)
        << "the dumped piles and the new one reach the wallet once each";
}

// A running cafe's barista walks at the top level, and its box icon is the cafe's own copy:
// the dump loads so because the cafe is written past its first frame and names its barista.
// The same file without those marks is a broken level, and is refused.
TEST(DumpReloadTest, ARunningCafesDumpLoadsOnlyWithWhatTheGameWrote) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Step(2);
    ASSERT_EQ(world.TheBarista().GetTransform().Parent(), nullptr);
    const std::string dumped = DumpScene(world.scene);
    GameTestScene reloaded(dumped, true);
    EXPECT_TRUE(reloaded.loaded) << reloaded.Problems();

    auto json = nlohmann::ordered_json::parse(dumped);
    auto edited = [&](const char* field, const nlohmann::ordered_json& value) {
        auto copy = json;
        for (auto& object : copy["objects"]) {
            if (object["name"] == "Cafe") {
                auto& cafe = object["components"]["Cafe"];
                if (value.is_discarded()) {
                    cafe.erase(field);
                } else {
                    cafe[field] = value;
                }
            }
        }
        return copy.dump();
    };
    GameTestScene unstarted(edited("started", nlohmann::ordered_json::value_t::discarded), true);
    EXPECT_FALSE(unstarted.loaded);
    EXPECT_NE(unstarted.Problems().find("Cafe on 'Cafe': needs a Barista among its children"),
              std::string::npos)
        << unstarted.Problems();
    EXPECT_NE(unstarted.Problems().find("Barista on 'Barista': must stand under a Cafe"),
              std::string::npos)
        << unstarted.Problems();
    GameTestScene unnamed(edited("_barista", nullptr), true);
    EXPECT_FALSE(unnamed.loaded);
    EXPECT_NE(unnamed.Problems().find("needs a Barista among its children"), std::string::npos)
        << unnamed.Problems();
}

}  // namespace
}  // namespace pinfall::test
