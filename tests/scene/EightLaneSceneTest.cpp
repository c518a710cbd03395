#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/cafe/Cafe.h"
#include "game/customers/CustomerController.h"
#include "game/economy/Cashier.h"
#include "game/helpers/BallHelper.h"
#include "game/helpers/BoxHelper.h"
#include "game/lane/Track.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Scene.h"
#include "scene/SceneLoader.h"
#include "support/Catalogs.h"

namespace pinfall::test {
namespace {

// The eight-lane hall the whole-game benchmark runs (bench/scenes/eight-lanes.json) must
// stay a level the game loads, and keep itself busy with nobody playing: helpers fill the
// racks and the cafe, the lanes stand their own pins, and the player, standing between the
// two tills, collects from both.
TEST(EightLaneSceneTest, TheBenchmarkHallLoadsAndKeepsItselfBusy) {
    const Catalog catalog = GameCatalog();
    SceneLoadResult loaded =
        SceneLoader::LoadFile(std::string(PINFALL_SOURCE_DIR) + "/bench/scenes/eight-lanes.json",
                              EngineLoadOptions(catalog, 1));
    ASSERT_NE(loaded.scene, nullptr) << loaded.problems.front();
    Scene& scene = *loaded.scene;
    scene.Start();
    FrameLoop loop(scene);
    loop.Step(kHeadlessFrameSeconds);

    const std::vector<Track*> lanes = scene.FindAll<Track>();
    ASSERT_EQ(lanes.size(), 8u);
    for (const Track* lane : lanes) {
        EXPECT_TRUE(lane->IsUpgraded()) << lane->GetObject().Name();
    }
    const CustomerController* spawner = scene.FindFirst<CustomerController>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_GE(spawner->MaxCustomers(), 64);
    EXPECT_GE(scene.FindAll<BallHelper>().size(), 4u);
    EXPECT_GE(scene.FindAll<BoxHelper>().size(), 1u);
    const Cafe* cafe = scene.FindFirst<Cafe>();
    ASSERT_NE(cafe, nullptr);

    // Two minutes: every lane is played (its rack starts empty, so a helper brought the
    // ball), boxes reach the cafe and the hall fills up.
    std::vector<bool> played(lanes.size(), false);
    bool boxesArrived = false;
    int mostCustomers = 0;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        loop.Step(kHeadlessFrameSeconds);
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            played[i] = played[i] || lanes[i]->IsPlay();
        }
        boxesArrived = boxesArrived || cafe->BoxesCount() > 0;
        mostCustomers = std::max(mostCustomers, static_cast<int>(spawner->Bots().size()));
    }
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        EXPECT_TRUE(played[i]) << lanes[i]->GetObject().Name() << " was never played";
    }
    EXPECT_TRUE(boxesArrived);
    EXPECT_GE(mostCustomers, 64);
    // The player never moved, yet both tills' piles are taken as they come.
    for (const Cashier* till : scene.FindAll<Cashier>()) {
        EXPECT_LE(till->WaitingPiles().size(), 2u) << till->GetObject().Name();
    }
}

}  // namespace
}  // namespace pinfall::test
