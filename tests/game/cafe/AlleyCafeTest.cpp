#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/cafe/CafeScene.h"
#include "game/customers/CustomerController.h"
#include "game/customers/CustomerScene.h"
#include "support/CaseName.h"
#include "support/Seeds.h"

namespace pinfall::test {
namespace {

// The shipped level with its cafe already open.
std::string AlleyWithCafeOpen() {
    return Replaced(ReadFixture("../../assets/scenes/alley.json"), R"("name": "Cafe",
                 "active": false,)",
                    R"("name": "Cafe",)");
}

// The locked cafe waits whole behind its zone; opening it (as its unlock zone will) sets it
// up at its next frame: the shelf opens, the barista steps out on its own, one more item to
// carry and three more customers let in.
TEST(AlleyCafe, TheLockedCafeOpensComplete) {
    GameTestScene world(ReadFixture("../../assets/scenes/alley.json"), true);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    world.Step(3);
    EXPECT_EQ(world.scene.FindFirst<Cafe>(), nullptr) << "not found while locked";
    Object& shelf = world.Named("Box shelf");
    EXPECT_FALSE(shelf.ActiveInHierarchy());
    const float limit = world.ThePlayer().ItemLimit();
    const int maxCustomers = world.scene.FindFirst<CustomerController>()->MaxCustomers();

    Object& area = world.Named("Cafe");
    area.SetActive(true);
    world.Step();
    Cafe& cafe = *area.GetComponent<Cafe>();
    EXPECT_EQ(world.scene.FindFirst<Cafe>(), &cafe);
    EXPECT_TRUE(shelf.ActiveInHierarchy());
    EXPECT_EQ(cafe.SeatCount(), 3);
    EXPECT_EQ(world.ThePlayer().ItemLimit(), limit + 1.0f);
    EXPECT_EQ(world.scene.FindFirst<CustomerController>()->MaxCustomers(), maxCustomers + 3);
    ASSERT_NE(cafe.Barista(), nullptr);
    EXPECT_EQ(cafe.Barista()->GetTransform().Parent(), nullptr);
    EXPECT_EQ(cafe.Barista()->GetCafe(), &cafe);
    EXPECT_TRUE(cafe.BoxIcon()->GetObject().ActiveSelf()) << "no box yet";
    for (const Ref<Transform>& food : cafe.FoodsTemplates()) {
        EXPECT_FALSE(food->GetObject().Tag().empty());
    }
}

// A few minutes of the alley with the cafe open: the player fetches boxes from the shelf
// and hands them over at the counter now and then, customers come, sit, are served, eat and
// pay at the cafe's till. Every visit pays 30 there, and no visit lasts for good.
using AlleyCafeLoop = ::testing::TestWithParam<Seed>;

TEST_P(AlleyCafeLoop, EveryVisitPaysThirtyAndEnds) {
    GameTestScene world(AlleyWithCafeOpen(), true, GetParam().value);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    world.Step();
    Cafe& cafe = world.Get<Cafe>("Cafe");
    Cashier& till = dynamic_cast<Cashier&>(*cafe.Cashier());
    EXPECT_TRUE(world.Named("Box shelf").ActiveInHierarchy()) << "opened with the cafe";

    const Vec3 atShelf{23, 0, 13.2f};
    const Vec3 atCounter = cafe.GoTopUpBoxes();
    const Vec3 parked{8, 0, 10};
    // A visit ends when it is recorded. A customer whose lane queue is full can choose the
    // cafe again in the frame it paid, so leaving the mode is no sign of a visit's end.
    std::map<std::uint64_t, int> visitsOf;
    std::map<std::uint64_t, double> visitSince;
    double longestVisit = 0.0;
    int visits = 0;
    int delivered = 0;
    int lastBoxes = 0;
    const int frames = 60 * 180;
    for (int frame = 0; frame < frames; ++frame) {
        // The player's round: 2 s at the shelf, 2 s at the counter, then 10 s elsewhere.
        const int phase = frame % (60 * 14);
        if (phase == 0) {
            world.PlayerTransform().SetPosition(atShelf);
        } else if (phase == 60 * 2) {
            world.PlayerTransform().SetPosition({atCounter.x, 0, atCounter.z});
        } else if (phase == 60 * 4) {
            world.PlayerTransform().SetPosition(parked);
        }
        world.Step();
        delivered += std::max(0, cafe.CurrentBoxes() - lastBoxes);
        lastBoxes = cafe.CurrentBoxes();
        for (Customer* customer : world.scene.FindAll<Customer>()) {
            const std::uint64_t id = customer->GetObject().Sequence();
            const int recorded = static_cast<int>(
                std::count(customer->EventsDone().begin(), customer->EventsDone().end(),
                           static_cast<CustomerMode*>(customer->FindMode<CustomerCafe>())));
            if (recorded > visitsOf[id]) {
                visits += recorded - visitsOf[id];
                visitsOf[id] = recorded;
                visitSince.erase(id);
            }
            if (customer->IsInMode<CustomerCafe>()) {
                visitSince.try_emplace(id, world.Now());
                longestVisit = std::max(longestVisit, world.Now() - visitSince[id]);
            } else {
                visitSince.erase(id);
            }
        }
        ASSERT_LE(cafe.CurrentBoxes(), cafe.BoxesCountMax());
    }
    EXPECT_GT(delivered, 4) << "boxes came from the player";
    EXPECT_GE(visits, 5);
    float money = 0.0f;
    for (const CashStack& pile : till.WaitingPiles()) {
        money += pile.Money;
    }
    EXPECT_FLOAT_EQ(money, 30.0f * static_cast<float>(visits));
    EXPECT_LT(longestVisit, 45.0) << "a visit that did not end";
}

INSTANTIATE_TEST_SUITE_P(EverySeed, AlleyCafeLoop, ::testing::ValuesIn(kWholeGameSeeds),
                         CaseName());

}  // namespace
}  // namespace pinfall::test
