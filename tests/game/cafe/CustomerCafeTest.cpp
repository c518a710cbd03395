/*
 * Follows customers through a cafe visit: taking a seat, ordering once a box has landed and the
 * barista is free, eating, giving the seat back and paying at the till. The tests step a real
 * level frame by frame and read the state from the visit, the cafe, the barista and the till.
 * Several depend on the order of work inside one frame, so an extra step before a check can change
 * its result. The last two fill seats with idle customers to see how a cafe is chosen when some or
 * all are taken.
 */
#include <gtest/gtest.h>

#include <map>

#include "game/cafe/CafeScene.h"
#include "game/customers/CustomerExit.h"
#include "game/customers/CustomerFree.h"
#include "game/customers/CustomerScene.h"

namespace pinfall::test {
namespace {

// Sums over the piles, so the checks don't depend on how many piles a payment is split into.
float WaitingMoney(const Cashier& till) {
    float total = 0.0f;
    for (const CashStack& pile : till.WaitingPiles()) {
        total += pile.Money;
    }
    return total;
}

// The customer faces the barista: its forward axis points at it along the floor.
void ExpectFacing(const Customer& customer, const Barista& barista) {
    // The height difference is dropped before normalizing, so only the heading counts. A dot
    // product above 0.99 allows about 8 degrees of error.
    Vec3 to = barista.GetTransform().Position() - customer.GetTransform().Position();
    to.y = 0.0f;
    const Vec3 forward = customer.GetTransform().Forward();
    EXPECT_GT(forward.x * to.Normalized().x + forward.z * to.Normalized().z, 0.99f);
}

TEST(CustomerCafe, AWholeVisitSitsEatsPaysThirtyAndIsRecorded) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& cafe = world.TheCafe();
    // The box lands before the customer is made, so the visit never has to wait for food.
    world.LandBoxes(1);
    Customer& customer = world.CafeCustomer();
    CustomerCafe& visit = CafeScene::Visit(customer);
    Transform* seat = visit.Target();
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(visit.GetCafe(), &cafe);
    EXPECT_EQ(cafe.SeatOf(customer), seat);
    EXPECT_FALSE(visit.IsCanAgain());

    world.StepUntil([&] { return CafeScene::IsSeated(customer); }, 600);
    // A wait that runs out of frames doesn't fail the test by itself, hence the check after it.
    ASSERT_TRUE(CafeScene::IsSeated(customer));
    // On the seat's exact spot, turned to the barista.
    EXPECT_EQ(customer.GetTransform().Position(), seat->Position());
    ExpectFacing(customer, world.TheBarista());

    world.StepUntil([&] { return visit.Food() != nullptr; }, 60 * 20);
    ASSERT_NE(visit.Food(), nullptr);
    EXPECT_EQ(visit.Food()->Parent(), customer.EquipPoint());
    EXPECT_EQ(visit.Food()->LocalScale(), Vec3::One());
    EXPECT_TRUE(visit.IsEating());
    Animator& anim = *customer.GetObject().GetComponent<Animator>();
    // The state name is built from the food's tag: a food tagged Donut must lead to "EatDonut".
    const std::string tag = visit.Food()->GetObject().Tag();
    world.Step();
    EXPECT_EQ(anim.StateName(), "Eat" + tag);

    // The eating-end clip sends the customer to pay; the seat is freed before it stands up.
    world.StepUntil([&] { return cafe.SeatOf(customer) == nullptr; }, 60 * 5);
    EXPECT_FALSE(customer.Agent()->Enabled());
    world.StepUntil([&] { return customer.Agent()->Enabled(); }, 60 * 3);
    EXPECT_EQ(visit.Target(), world.Till().Point());
    EXPECT_FALSE(visit.IsEating());

    world.StepUntil([&] { return !world.Till().WaitingPiles().empty(); }, 60 * 20);
    EXPECT_FLOAT_EQ(WaitingMoney(world.Till()), CustomerCafe::kPrice);
    // Exactly one entry, and it is this very visit: paying must not record it twice.
    ASSERT_EQ(customer.EventsDone().size(), 1u);
    EXPECT_EQ(customer.EventsDone()[0], &visit);
}

TEST(CustomerCafe, PaysThirtyBeforeTheTillsBonus) {
    // The seed is spelled out only because the level text is the second argument.
    CafeScene world(1, Replaced(CafeSceneText(), R"("_cashPlace": "cafeCashPlace",)",
                                R"("_cashPlace": "cafeCashPlace", "_modifer": 50,)"));
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.LandBoxes(1);
    Customer& customer = world.CafeCustomer();
    world.StepUntil([&] { return !customer.EventsDone().empty(); }, 60 * 40);
    // 30 for the visit plus the till's 50 percent: 30 * 1.5 = 45.
    EXPECT_FLOAT_EQ(WaitingMoney(world.Till()), 45.0f);
}

TEST(CustomerCafe, OrdersInTheFirstFrameABoxHasLandedAndUntilThenFacesTheBarista) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& cafe = world.TheCafe();
    Customer& customer = world.SeatedCustomer();
    CustomerCafe& visit = CafeScene::Visit(customer);
    world.RunSeconds(1.0);
    EXPECT_FALSE(visit.IsEating());
    ExpectFacing(customer, world.TheBarista());

    // LandBoxes won't do here: it steps once more after the landing, and the order would already
    // be placed when the test looks.
    world.GiveBoxes(1);
    world.PlayerToCounter();
    world.StepUntil([&] { return cafe.BoxesCount() == 1; }, 120);
    ASSERT_EQ(cafe.BoxesCount(), 1);
    // The box landed after this frame's customers had run: the order comes in the next.
    EXPECT_FALSE(visit.IsEating());
    world.Step();
    EXPECT_TRUE(visit.IsEating());
    EXPECT_EQ(world.TheBarista().WaitCustomer(), &customer);
}

TEST(CustomerCafe, OrdersInTheFirstFrameTheBaristaIsFree) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Barista& barista = world.TheBarista();
    // Both seated before the box lands, whichever seats they drew: the older one's frame
    // hook runs first and gets the barista, the other waits.
    Customer& first = world.SeatedCustomer({-1, 0, 4});
    Customer& second = world.SeatedCustomer({1, 0, 4});
    // The extra step at the end of LandBoxes is the frame in which the first customer orders. One
    // box holds three portions, enough for both.
    world.LandBoxes(1);
    ASSERT_EQ(barista.WaitCustomer(), &first);
    EXPECT_FALSE(CafeScene::Visit(second).IsEating());
    world.StepUntil([&] { return barista.IsFree(); }, 60 * 20);
    ASSERT_TRUE(barista.IsFree());
    // The barista became free after this frame's customers had run, so the second one can order
    // only in the next.
    EXPECT_FALSE(CafeScene::Visit(second).IsEating());
    world.Step();
    EXPECT_TRUE(CafeScene::Visit(second).IsEating());
    EXPECT_EQ(barista.WaitCustomer(), &second);
}

TEST(CustomerCafe, EatingLastsTwoSecondsOfFrameTimeFromTheHandOver) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.LandBoxes(1);
    Customer& customer = world.SeatedCustomer();
    CustomerCafe& visit = CafeScene::Visit(customer);
    EXPECT_FLOAT_EQ(visit.FoodTime(), 2.0f);
    world.StepUntil([&] { return visit.Food() != nullptr; }, 60 * 20);
    ASSERT_NE(visit.Food(), nullptr);
    const double servedAt = world.Now();
    world.StepUntil([&] { return world.TheCafe().SeatOf(customer) == nullptr; }, 60 * 5);
    // The tolerance of 1.5 frames, 0.025 s, lets the end come one frame late but not two.
    EXPECT_NEAR(world.Now() - servedAt, 2.0, 1.5 / 60.0);
}

TEST(CustomerCafe, WithNoFreeSeatTheCustomerGoesBackToChoosing) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& cafe = world.TheCafe();
    for (int i = 0; i < 3; ++i) {
        // An inactive customer never runs a frame, so it keeps its seat for good. Three of them
        // fill the cafe.
        cafe.GetFreePlace(world.IdleCustomer());
    }
    // The helper switches the customer to a cafe visit if it isn't on one, and that attempt finds
    // no seat.
    Customer& customer = world.CafeCustomer();
    EXPECT_FALSE(customer.IsInMode<CustomerCafe>());
    EXPECT_EQ(CafeScene::Visit(customer).GetCafe(), nullptr);
    EXPECT_EQ(cafe.SeatOf(customer), nullptr);
}

TEST(CustomerCafe, ChoosesAmongTheCafesWithAFreeSeat) {
    CafeScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Cafe& first = world.TheCafe();
    Object& copy = world.scene.Copy(first.GetObject());
    copy.GetTransform().SetPosition({12, 0, 10});
    // The copy needs a first frame to set itself up before customers can use it.
    world.Step();
    Cafe& second = *copy.GetComponent<Cafe>();
    ASSERT_NE(&second, &first);
    Customer& customer = world.CafeCustomer();
    // Either cafe may have given the customer a seat on its way in, so both are told it is done.
    first.CustomerDone(customer);
    second.CustomerDone(customer);

    std::map<Cafe*, int> chosen;
    for (int i = 0; i < 400; ++i) {
        customer.SwitchMode<CustomerCafe>();
        // A visit without a cafe stays null through the cast and is counted under the null key,
        // which must end up missing from the map.
        Cafe* cafe = dynamic_cast<Cafe*>(CafeScene::Visit(customer).GetCafe());
        chosen[cafe]++;
        if (cafe != nullptr) {
            // Giving the seat back keeps both cafes open to the next draw.
            cafe->CustomerDone(customer);
        }
    }
    EXPECT_EQ(chosen.count(nullptr), 0u);
    // An even choice gives about 200 of the 400 draws to each. The bound of 150 leaves room for
    // chance but catches a clear preference.
    EXPECT_GT(chosen[&first], 150);
    EXPECT_GT(chosen[&second], 150);

    for (int i = 0; i < 3; ++i) {
        first.GetFreePlace(world.IdleCustomer());
    }
    // If the full cafe could still be drawn half the time, 50 rounds would all but surely show it.
    for (int i = 0; i < 50; ++i) {
        customer.SwitchMode<CustomerCafe>();
        ASSERT_EQ(CafeScene::Visit(customer).GetCafe(), &second) << "the full one is never chosen";
        second.CustomerDone(customer);
    }
}

}  // namespace
}  // namespace pinfall::test
