/*
 * Covers how the cafe hands out seats and when it takes an order. The customers are inactive, so
 * seats are taken and freed by the test's own calls alone. A seat belongs to its customer from
 * GetFreePlace until CustomerDone, and an order needs a seat, a landed box and a free barista at
 * the same moment.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/cafe/CafeScene.h"

namespace pinfall::test {
namespace {

TEST(CafeSeats, ThreeSeatsThenNoneUntilSomeoneFinishes) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& cafe = world.TheCafe();
    Customer& a = world.IdleCustomer();
    Customer& b = world.IdleCustomer();
    Customer& c = world.IdleCustomer();
    Customer& d = world.IdleCustomer();
    std::set<Transform*> seats;
    for (Customer* customer : {&a, &b, &c}) {
        EXPECT_TRUE(cafe.IsHaveFreePlace());
        Transform* seat = cafe.GetFreePlace(*customer);
        ASSERT_NE(seat, nullptr);
        EXPECT_EQ(seat->Parent(), cafe.ClientPoints());
        EXPECT_EQ(cafe.SeatOf(*customer), seat);
        seats.insert(seat);
    }
    // The set drops duplicates, so a size of three proves that no seat was given out twice.
    EXPECT_EQ(seats.size(), 3u);
    EXPECT_FALSE(cafe.IsHaveFreePlace());
    EXPECT_EQ(cafe.GetFreePlace(d), nullptr);
    EXPECT_EQ(cafe.SeatOf(d), nullptr);

    cafe.CustomerDone(d);  // holds nothing: nothing happens
    EXPECT_FALSE(cafe.IsHaveFreePlace());
    // Read before CustomerDone, because afterwards the cafe no longer links b to the seat.
    Transform* freed = cafe.SeatOf(b);
    cafe.CustomerDone(b);
    EXPECT_TRUE(cafe.IsHaveFreePlace());
    EXPECT_EQ(cafe.GetFreePlace(d), freed) << "the only free seat";
}

TEST(CafeSeats, ASeatIsDrawnAtRandomAmongTheFreeOnes) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& cafe = world.TheCafe();
    Customer& sitter = world.IdleCustomer();
    Customer& drawer = world.IdleCustomer();
    Transform* taken = cafe.GetFreePlace(sitter);
    std::map<Transform*, int> drawn;
    // A fair draw gives each of the two seats about 100 of the 200, with a standard deviation near
    // 7. The bound of 60 below lies more than five deviations under that, so an even draw does not
    // fail by chance.
    for (int i = 0; i < 200; ++i) {
        drawn[cafe.GetFreePlace(drawer)]++;
        // Giving the seat back at once leaves the same two seats free for the next draw.
        cafe.CustomerDone(drawer);
    }
    EXPECT_EQ(drawn.count(taken), 0u) << "a taken seat is never handed out";
    ASSERT_EQ(drawn.size(), 2u);
    for (const auto& [seat, count] : drawn) {
        EXPECT_GT(count, 60) << seat->GetObject().Name();
    }
}

TEST(CafeOrders, RefusedWhileNoBoxHasLandedOrTheBaristaIsBusy) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& cafe = world.TheCafe();
    Barista& barista = world.TheBarista();
    Customer& seated = world.IdleCustomer();
    Customer& other = world.IdleCustomer();
    Customer& standing = world.IdleCustomer();
    Transform* seat = cafe.GetFreePlace(seated);
    // This customer gets a seat too, so its refusal further down can come from nothing but the
    // busy barista.
    cafe.GetFreePlace(other);

    EXPECT_FALSE(cafe.IsCanMakeOrder(seated)) << "no box at all";
    world.GiveBoxes(1);
    world.PlayerToCounter();
    // CurrentBoxes rises when a box is accepted and BoxesCount when it lands; waiting for the
    // first alone stops the test while the box is in the air.
    world.StepUntil([&] { return cafe.CurrentBoxes() == 1; }, 10);
    EXPECT_FALSE(cafe.IsCanMakeOrder(seated)) << "the box is still flying";
    world.StepUntil([&] { return cafe.BoxesCount() == 1; }, 60);

    // Asked while a box has landed and the barista is free, so the seat is the one thing lacking.
    EXPECT_FALSE(cafe.IsCanMakeOrder(standing)) << "a customer without a seat";
    EXPECT_TRUE(barista.IsFree());
    // More than a query: a true answer also engages the barista for this customer, as the next
    // checks show. Calling it an extra time would change the outcome.
    ASSERT_TRUE(cafe.IsCanMakeOrder(seated));
    EXPECT_FALSE(barista.IsFree());
    EXPECT_EQ(barista.GetState(), Barista::State::Food);
    EXPECT_EQ(barista.WaitCustomer(), &seated);
    EXPECT_EQ(barista.CustomerPlace(), seat);
    EXPECT_FALSE(cafe.IsCanMakeOrder(other)) << "the barista is busy";
    EXPECT_EQ(cafe.Boxes().back()->FoodCount(), 3) << "ordering takes no portion";
}

}  // namespace
}  // namespace pinfall::test
