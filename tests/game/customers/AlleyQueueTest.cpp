#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>

#include "game/customers/Customer.h"
#include "game/customers/CustomerBowling.h"
#include "support/BusyAlley.h"
#include "support/CaseName.h"
#include "support/Seeds.h"

namespace pinfall::test {
namespace {

// How far, in degrees about the vertical, the figure looks away from `target`.
float YawAwayFrom(const Transform& figure, Vec3 target) {
    const Vec3 forward = figure.Forward();
    const Vec3 to = target - figure.Position();
    const float looking = Atan2Deg(forward.x, forward.z);
    const float wanted = Atan2Deg(to.x, to.z);
    return std::abs(std::remainder(looking - wanted, 360.0f));
}

// `at` on the floor.
Vec3 FlatOf(Vec3 at) {
    return {at.x, 0.0f, at.z};
}

// The lane's pin stack, the point its customers are turned to face.
const Transform& LanePins(const GameTestScene& world, const Track& lane) {
    for (const auto& object : world.scene.Objects()) {
        if (object != nullptr && object->Name() == "Pins" && !object->IsTemplate() &&
            &object->GetTransform().Root() == &lane.GetTransform().Root()) {
            return object->GetTransform();
        }
    }
    throw std::runtime_error("the lane has no pins");
}

// One customer's stand at the place it was put on when it joined the queue.
struct Stand {
    Vec3 place;
    double since = 0.0;
    bool sentOn = false;
};

// Lane 1 of the shipped alley with nobody racking balls fills its queue of three and holds
// it; then balls come and the queue moves. A customer the game put on its place stands
// there, facing the pins, for as long as it waits there: its agent carries it no further.
using AlleyQueue = ::testing::TestWithParam<Seed>;

TEST_P(AlleyQueue, PlacedCustomersStandOnTheirPlacesFacingThePinsUntilSentOn) {
    GameTestScene world(ShippedAlley(), true, GetParam().value);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    world.Step();
    AlleyKeeper keeper(world);
    Track& lane = *keeper.Lanes().front();
    const Vec3 pins = LanePins(world, lane).Position();

    std::map<std::uint64_t, Stand> stands;
    int fullQueueFrames = 0;
    int sentOn = 0;
    double longestStand = 0.0;
    // Until the queue has stood full for five seconds nobody brings balls; then the keeper
    // does, and the customers move on, one by one.
    for (int frame = 0; frame < 60 * 120 && sentOn < 4; ++frame) {
        if (fullQueueFrames >= 60 * 5) {
            keeper.Tend();
        }
        world.Step();
        fullQueueFrames += lane.OrderCount() == 3 ? 1 : 0;
        for (const Ref<IBowler>& queued : lane.OrderCustomers()) {
            const auto& customer = dynamic_cast<const Customer&>(*queued);
            const auto* bowling = dynamic_cast<const CustomerBowling*>(customer.Mode());
            if (bowling == nullptr || bowling->Step() != CustomerBowling::GameType::Order) {
                continue;
            }
            const std::uint64_t id = customer.GetObject().Sequence();
            const Vec3 place = lane.StayInOrder(customer);
            const auto [stand, firstSeen] = stands.try_emplace(id, Stand{place, world.Now()});
            if (firstSeen && Distance(FlatOf(customer.GetTransform().Position()), FlatOf(place)) >
                                 Track::kOrderSpacing - 1e-3f) {
                // Put on its place in the very frame the queue moved up: it walks on at once.
                stand->second.sentOn = true;
                ++sentOn;
                continue;
            }
            if (stand->second.sentOn || Distance(place, stand->second.place) > 1e-6f) {
                sentOn += stand->second.sentOn ? 0 : 1;
                stand->second.sentOn = true;  // the queue moved up: it walks on, unplaced
                continue;
            }
            const Transform& figure = customer.GetTransform();
            const Vec3 at = figure.Position();
            ASSERT_LT(Distance(Vec3{at.x, 0, at.z}, Vec3{place.x, 0, place.z}), 1e-4f)
                << "customer " << id << " " << world.Now() - stand->second.since
                << " s after it was placed";
            ASSERT_LT(YawAwayFrom(figure, pins), 0.05f)
                << "customer " << id << " " << world.Now() - stand->second.since
                << " s after it was placed";
            longestStand = std::max(longestStand, world.Now() - stand->second.since);
        }
    }
    EXPECT_GE(fullQueueFrames, 60 * 5) << "the queue never filled";
    EXPECT_GE(stands.size(), 3u) << "customers placed";
    EXPECT_GE(longestStand, 5.0);
    EXPECT_GE(sentOn, 2) << "the queue never moved up";
}

INSTANTIATE_TEST_SUITE_P(EverySeed, AlleyQueue, ::testing::ValuesIn(kWholeGameSeeds), CaseName());

}  // namespace
}  // namespace pinfall::test
