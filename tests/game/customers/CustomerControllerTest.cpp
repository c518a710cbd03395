#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/customers/CustomerEnter.h"
#include "game/customers/CustomerScene.h"
#include "scene/SceneDump.h"

namespace pinfall::test {
namespace {

// Number of customers in the scene, made by the spawner or not.
std::size_t CustomerCount(const Scene& scene) {
    // Set against Bots().size(), this also reveals customers that the spawner does not list.
    return scene.FindAll<Customer>().size();
}

TEST(CustomerController, WithNoPlacesNeverSpawnsButKeepsTrying) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    CustomerController& spawner = world.Spawner();
    world.RunSeconds(10.0);
    EXPECT_TRUE(spawner.Bots().empty());
    EXPECT_EQ(CustomerCount(world.scene), 0u);
    // The call must stay scheduled after the fruitless attempts at 3, 6 and 9 s, or places added
    // later would never be filled.
    EXPECT_TRUE(spawner.IsInvoking(&CustomerController::Spawn));
    EXPECT_EQ(spawner.Priority(), 5);
}

TEST(CustomerController, SpawnsOneCustomerPerIntervalUpToTheMaximumAsPlacesAppear) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    CustomerController& spawner = world.Spawner();
    world.RunSeconds(4.0);  // the attempt at 3 s finds no place
    spawner.AddMaxCustomers(2);
    world.RunSeconds(1.9);
    EXPECT_EQ(spawner.Bots().size(), 0u) << "the next attempt is at 6 s";
    // 4.0 + 1.9 + 0.2 = 6.1 s, just past the second attempt; the 3 s that follow end at 9.1 s and
    // so take in exactly one more.
    world.RunSeconds(0.2);
    EXPECT_EQ(spawner.Bots().size(), 1u);
    world.RunSeconds(3.0);
    EXPECT_EQ(spawner.Bots().size(), 2u);
    // Now at 18.1 s: the attempts at 12, 15 and 18 s all meet a full level.
    world.RunSeconds(9.0);
    EXPECT_EQ(spawner.Bots().size(), 2u) << "never more than the maximum";
    spawner.AddMaxCustomers(1);
    EXPECT_EQ(spawner.MaxCustomers(), 3);
    world.RunSeconds(3.0);
    EXPECT_EQ(spawner.Bots().size(), 3u);
    EXPECT_EQ(CustomerCount(world.scene), 3u);
}

TEST(CustomerController, PlacesEachCustomerAtItsOwnPoseWithARisingAvoidancePriority) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    CustomerController& spawner = world.Spawner();
    spawner.AddMaxCustomers(3);
    std::vector<int> priorities;
    for (int i = 0; i < 3; ++i) {
        const std::size_t before = spawner.Bots().size();
        // StepUntil tests its condition before each step, so it returns with no frame run since
        // the spawn; the pose checks below depend on that.
        ASSERT_TRUE(world.StepUntil([&] { return spawner.Bots().size() > before; }, 400));
        Customer& customer = *spawner.Bots().back();
        priorities.push_back(customer.Agent()->AvoidancePriority());
        if (i == 0) {
            // Spawned in this frame's delayed calls: still exactly where it was put.
            EXPECT_LT(
                Distance(customer.GetTransform().Position(), spawner.GetTransform().Position()),
                1e-3f);
            EXPECT_LT(Angle(customer.GetTransform().Rotation(), spawner.GetTransform().Rotation()),
                      1e-2f);
            EXPECT_EQ(customer.Mode(), nullptr) << "it starts at its own first frame";
            world.Step();
            EXPECT_TRUE(customer.IsInMode<CustomerEnter>());
        }
    }
    EXPECT_EQ(priorities, (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(spawner.Priority(), 8);
}

TEST(CustomerController, DestroysACustomerThatLeftAtItsNextFrame) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    CustomerController& spawner = world.Spawner();
    spawner.AddMaxCustomers(2);
    ASSERT_TRUE(world.StepUntil([&] { return spawner.Bots().size() == 2; }, 600));
    // Copied before the list shrinks, so both customers can still be followed once their entries
    // move or go.
    Ref<Customer> first = spawner.Bots()[0];
    Ref<Customer> second = spawner.Bots()[1];

    first->GetObject().SetActive(false);  // as a customer does once it is outside
    world.Step();
    EXPECT_FALSE(first) << "destroyed at the end of the frame it was found in";
    ASSERT_EQ(spawner.Bots().size(), 1u);
    EXPECT_EQ(spawner.Bots()[0], second);
    EXPECT_EQ(spawner.Priority(), 6);

    // The freed place is taken at the next attempt, with the lowered counter.
    ASSERT_TRUE(world.StepUntil([&] { return spawner.Bots().size() == 2; }, 200));
    // Two spawns took the counter from 5 to 7, the removal lowered it to 6, and this spawn raises
    // it to 7 again.
    EXPECT_EQ(spawner.Bots()[1]->Agent()->AvoidancePriority(), 7);
}

// A maximum lowered below the customers already there stops the spawning until enough have
// left; and however many come and go, the avoidance priority stays within 0 to 99.
TEST(CustomerController, StopsAtOrPastItsMaximumAndKeepsPrioritiesInRange) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    CustomerController& spawner = world.Spawner();
    CustomerController::StaticType().FindField("_priority")->set(spawner, FieldValue{97});
    spawner.AddMaxCustomers(3);
    ASSERT_TRUE(world.StepUntil([&] { return spawner.Bots().size() == 3; }, 900));
    std::vector<int> priorities;
    for (const Ref<Customer>& bot : spawner.Bots()) {
        priorities.push_back(bot->Agent()->AvoidancePriority());
    }
    EXPECT_EQ(priorities, (std::vector<int>{98, 99, 99})) << "the newest share the least";

    spawner.AddMaxCustomers(-2);  // a maximum of 1 with 3 customers in the alley
    world.RunSeconds(10.0);
    EXPECT_EQ(spawner.Bots().size(), 3u) << "no customer spawned past the maximum";
    for (const Ref<Customer>& bot : std::vector<Ref<Customer>>(spawner.Bots())) {
        bot->GetObject().SetActive(false);
    }
    world.Step();
    EXPECT_TRUE(spawner.Bots().empty());
    EXPECT_EQ(spawner.Priority(), 96);
    ASSERT_TRUE(world.StepUntil([&] { return spawner.Bots().size() == 1; }, 400));
    EXPECT_EQ(spawner.Priority(), 97);
    // A customer leaving gives its place back, but never below the most important.
    CustomerController::StaticType().FindField("_priority")->set(spawner, FieldValue{0});
    spawner.Bots()[0]->GetObject().SetActive(false);
    world.Step();
    EXPECT_TRUE(spawner.Bots().empty());
    EXPECT_EQ(spawner.Priority(), 0);
}

// The spawner's list of its customers is its own: a dump of a run that has spawned loads
// again with the list as written, and a list the spawner could not have made is refused.
TEST(CustomerController, ADumpedListOfCustomersReloadsAndOneItCouldNotHaveMadeIsRefused) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    CustomerController& spawner = world.Spawner();
    spawner.AddMaxCustomers(2);
    ASSERT_TRUE(world.StepUntil([&] { return spawner.Bots().size() == 2; }, 800));
    const std::string dumped = DumpScene(world.scene);

    GameTestScene reloaded(dumped);
    ASSERT_TRUE(reloaded.loaded) << reloaded.Problems();
    EXPECT_EQ(reloaded.scene.FindFirst<CustomerController>()->Bots().size(), 2u);

    nlohmann::ordered_json json = nlohmann::ordered_json::parse(dumped);
    nlohmann::ordered_json* block = nullptr;
    for (auto& object : json["objects"]) {
        if (object.contains("components") && object["components"].contains("CustomerController")) {
            block = &object["components"]["CustomerController"];
        }
    }
    ASSERT_NE(block, nullptr);
    const nlohmann::ordered_json first = (*block)["_bots"][0];
    struct Case {
        const char* fault;
        nlohmann::ordered_json bots;
        const char* words;
    };
    for (const Case& c : {Case{"the same customer twice", {first, first}, "twice"},
                          Case{"more than the maximum",
                               {first, (*block)["_bots"][1], first},
                               "lists 3 customers, more than _maxCustomers (2)"}}) {
        nlohmann::ordered_json broken = json;
        for (auto& object : broken["objects"]) {
            if (object.contains("components") &&
                object["components"].contains("CustomerController")) {
                object["components"]["CustomerController"]["_bots"] = c.bots;
            }
        }
        GameTestScene refused(broken.dump());
        EXPECT_FALSE(refused.loaded) << c.fault;
        EXPECT_THAT(refused.Problems(), ::testing::HasSubstr(c.words)) << c.fault;
    }
}

}  // namespace
}  // namespace pinfall::test
