#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/cafe/Cafe.h"
#include "game/customers/CustomerController.h"
#include "game/economy/SpawnHelper.h"
#include "game/economy/UnlockZone.h"
#include "game/economy/Upgrade.h"
#include "game/helpers/BallHelper.h"
#include "game/helpers/BoxHelper.h"
#include "game/lane/Track.h"
#include "game/player/Player.h"
#include "support/CaseName.h"
#include "support/GameTestScene.h"
#include "support/Seeds.h"

namespace pinfall::test {
namespace {

// The shipped alley with money enough for everything, played by teleporting the player
// onto each paying area in turn.
class AlleyProgressionTest : public ::testing::TestWithParam<Seed> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        world.ThePlayer().Type().FindField("_cash")->set(world.ThePlayer(), FieldValue{10000.0f});
        world.Start();
        world.RunSeconds(1.0);
        // A tap: the figure stands as a player's does after letting go, held where it is put
        // rather than shouldered aside by customers walking past.
        world.Press({270, 300});
        world.Step();
        world.Release({270, 300});
        world.Step();
    }
    Player& player() { return world.ThePlayer(); }
    // Puts the player down at `where` (the agent follows: a jump onto the mesh).
    void Teleport(Vec3 where) { world.PlayerTransform().SetPosition(where); }
    // A spot away from every paying area, shelf and till.
    void StandAside() { Teleport({-2.0f, 0.0f, -4.0f}); }
    // Stands on the named zone's paying area until it is bought.
    void Buy(const std::string& zoneName) {
        SCOPED_TRACE(zoneName);
        Object& zoneObject = world.Named(zoneName);
        ASSERT_TRUE(zoneObject.ActiveInHierarchy()) << "the previous zone reveals it";
        Ref<UnlockZone> zone(zoneObject.GetComponent<UnlockZone>());
        ASSERT_TRUE(zone);
        Teleport(zone->PayingArea()->GetTransform().Position());
        ASSERT_TRUE(world.StepUntil([&] { return !zone; }, 60 * 30));
        StandAside();
        world.Step();
    }

    GameTestScene world{ReadFixture("../../assets/scenes/alley.json"), true, GetParam().value};
};

TEST_P(AlleyProgressionTest, EveryZoneInChainOrderThenHelpersKeepTheAlleySupplied) {
    CustomerController& spawner = *world.scene.FindFirst<CustomerController>();
    float limit = player().ItemLimit();
    int maxCustomers = spawner.MaxCustomers();

    struct Link {
        const char* zone;
        const char* sells;
        const char* next;  // the zone the arrow points at next, or none
        float carryMore;   // what the opened area adds to the carry limit
    };
    const Link chain[] = {
        {"Zone lane 2", "Lane 2", "Zone cafe", 1},
        {"Zone cafe", "Cafe", "Zone lane 3", 1},
        {"Zone lane 3", "Lane 3", "Zone ball helpers", 1},
        {"Zone ball helpers", "Ball helper hire point", "Zone lane 4", 0},
        {"Zone lane 4", "Lane 4", "Zone box helpers", 1},
        {"Zone box helpers", "Box helper hire point", nullptr, 0},
    };
    for (const Link& link : chain) {
        Buy(link.zone);
        EXPECT_TRUE(world.Named(link.sells).ActiveInHierarchy()) << link.sells;
        if (link.next != nullptr) {
            EXPECT_EQ(player().ArrowTarget(), &world.Named(link.next).GetTransform()) << link.zone;
        }
        EXPECT_EQ(player().ItemLimit(), limit + link.carryMore) << link.sells;
        EXPECT_GT(spawner.MaxCustomers(), link.carryMore > 0 ? maxCustomers : maxCustomers - 1)
            << link.sells;
        limit = player().ItemLimit();
        maxCustomers = spawner.MaxCustomers();
    }
    EXPECT_EQ(world.scene.FindAll<UnlockZone>().size(), 0u);
    EXPECT_EQ(world.scene.FindAll<Track>().size(), 4u);

    // Every lane's upgrade, so that the lanes stand their pins again by themselves while
    // the player stands aside.
    for (int n = 1; n <= 4; ++n) {
        const std::string laneName = "Lane " + std::to_string(n);
        SCOPED_TRACE(laneName);
        Ref<Upgrade> upgrade(world.Named(laneName).GetComponentInChildren<Upgrade>());
        ASSERT_TRUE(upgrade);
        Teleport(upgrade->Point()->Position());
        ASSERT_TRUE(world.StepUntil([&] { return !upgrade; }, 60 * 10));
        EXPECT_TRUE(world.Get<Track>(laneName).IsUpgraded());
        StandAside();
        world.Step();
    }

    // One more ball helper, bought at its hiring point.
    SpawnHelper& ballHiring = world.Get<SpawnHelper>("Ball helper hire point");
    ASSERT_EQ(ballHiring.Hired().size(), 1u);  // the free one
    Teleport(ballHiring.SpawnPoint()->Position());
    ASSERT_TRUE(world.StepUntil([&] { return ballHiring.Hired().size() == 2; }, 60 * 10));
    StandAside();
    EXPECT_EQ(world.scene.FindAll<BallHelper>().size(), 2u);
    EXPECT_EQ(world.scene.FindAll<BoxHelper>().size(), 1u);

    // Two minutes with the player standing aside. Every half minute the next lane's rack and
    // the counter are emptied besides what the bowlers and diners take, and in every half
    // minute the helpers hand balls and boxes over again: none of them gets stuck.
    Cafe& cafe = world.Get<Cafe>("Cafe");
    std::map<const Helper*, int> handedOver;
    std::map<const Helper*, std::size_t> carried;
    const std::vector<Helper*> helpers = world.scene.FindAll<Helper>();
    ASSERT_EQ(helpers.size(), 3u);
    constexpr int kRounds = 4;  // of 30 s each, one per lane
    for (int round = 0; round < kRounds; ++round) {
        Track& lane = world.Get<Track>("Lane " + std::to_string(1 + round % 4));
        while (lane.BallCount() > 0) {
            world.scene.Destroy(lane.GetBall()->GetObject());
        }
        while (cafe.BoxesCount() > 0) {
            cafe.GetRandomFood();
        }
        int balls = 0;
        int boxes = 0;
        for (int frame = 0; frame < 60 * 30; ++frame) {
            world.Step();
            for (const Helper* helper : helpers) {
                const std::size_t now = helper->CarriedCount();
                if (now < carried[helper]) {
                    ++handedOver[helper];
                    ++(helper->Kind() == PickableType::Ball ? balls : boxes);
                }
                carried[helper] = now;
            }
        }
        EXPECT_GE(balls, 2) << "round " << round;
        EXPECT_GE(boxes, 1) << "round " << round;
    }
    for (const Helper* helper : helpers) {
        EXPECT_GE(handedOver[helper], 10)
            << (helper->Kind() == PickableType::Ball ? "ball" : "box") << " helper";
    }
}

INSTANTIATE_TEST_SUITE_P(EverySeed, AlleyProgressionTest, ::testing::ValuesIn(kWholeGameSeeds),
                         CaseName());

}  // namespace
}  // namespace pinfall::test
