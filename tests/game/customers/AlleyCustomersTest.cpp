#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/customers/CustomerBowling.h"
#include "game/customers/CustomerFree.h"
#include "game/customers/CustomerScene.h"
#include "support/CaseName.h"
#include "support/Seeds.h"

namespace pinfall::test {
namespace {

// The shipped alley as a player sees it: customers arrive outside the main door, and once a
// visit is recorded they walk in through the door to the exit marker, out again through the
// exit leaf, and are removed.
using AlleyCustomers = ::testing::TestWithParam<Seed>;

TEST_P(AlleyCustomers, ComeToTheDoorAndOnceAVisitIsRecordedWalkInAndOutAndAreRemoved) {
    GameTestScene world(ReadFixture("../../assets/scenes/alley.json"), true, GetParam().value);
    ASSERT_TRUE(world.loaded) << world.Problems();
    // With the lane closed there is nothing to visit: the customers wait until told they
    // have been somewhere, and then leave.
    world.Named("Lane 1").SetActive(false);
    world.Start();
    CustomerController& spawner = *world.scene.FindFirst<CustomerController>();
    Door& door = *Door::FindMain(world.scene);
    EXPECT_EQ(spawner.MaxCustomers(), 0) << "lanes and cafes set the number";

    spawner.AddMaxCustomers(3);
    float widestEnter = 0.0f;
    const StepOutcome arrived = world.StepUntil(
        [&] {
            widestEnter = std::max(widestEnter, door.EnterLeaf()->LocalRotation().Euler().y);
            return spawner.Bots().size() >= 3;
        },
        60 * 10);
    ASSERT_TRUE(arrived) << arrived;
    ASSERT_EQ(spawner.Bots().size(), 3u);
    EXPECT_GT(widestEnter, 90.0f) << "the enter leaf swung open for the arrivals";

    std::vector<Ref<Customer>> customers(spawner.Bots().begin(), spawner.Bots().end());
    world.RunSeconds(0.5);
    for (const Ref<Customer>& customer : customers) {
        ASSERT_TRUE(customer->IsInMode<CustomerFree>()) << "nothing to visit yet: waiting";
        customer->EventDone(*customer->FindMode<CustomerBowling>());
    }

    std::vector<float> furthestIn(customers.size(), -1e9f);
    float widestExit = 0.0f;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        world.Step();
        const float exitYaw = door.ExitLeaf()->LocalRotation().Euler().y;
        widestExit = std::max(widestExit, exitYaw > 180.0f ? 360.0f - exitYaw : 0.0f);
        bool anyLeft = false;
        for (std::size_t i = 0; i < customers.size(); ++i) {
            if (customers[i]) {
                anyLeft = true;
                furthestIn[i] = std::max(furthestIn[i], customers[i]->GetTransform().Position().z);
            }
        }
        if (!anyLeft) {
            break;
        }
    }
    for (std::size_t i = 0; i < customers.size(); ++i) {
        EXPECT_FALSE(customers[i]) << "customer " << i << " was removed";
        EXPECT_GT(furthestIn[i], -5.0f) << "customer " << i << " came in through the door";
    }
    EXPECT_GT(widestExit, 90.0f) << "the exit leaf swung open for the leavers";
}

INSTANTIATE_TEST_SUITE_P(EverySeed, AlleyCustomers, ::testing::ValuesIn(kWholeGameSeeds),
                         CaseName());

}  // namespace
}  // namespace pinfall::test
