/*
 * Checks a customer's own machinery on a level with neither lanes nor cafe: dressing, building its
 * modes, taking items, recording visits and forwarding calls to the current mode. A test places a
 * customer, and the first frame builds its modes; many tests then go on from a customer already
 * waiting in free choice and switch its mode by hand. The two parameterized suites record some
 * activities, enter one mode thousands of times and compare how often each class was drawn with
 * the expected shares. They use fixed scene seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <typeindex>
#include <vector>

#include "game/customers/CustomerBowling.h"
#include "game/customers/CustomerCafe.h"
#include "game/customers/CustomerEnter.h"
#include "game/customers/CustomerExit.h"
#include "game/customers/CustomerFree.h"
#include "game/customers/CustomerGame.h"
#include "game/customers/CustomerScene.h"
#include "support/CaseName.h"

namespace pinfall::test {
namespace {

// The index of the one active child, or -1 if none or several are active.
int ActiveChild(const Transform& parent) {
    int found = -1;
    for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
        if (parent.Child(i).GetObject().ActiveSelf()) {
            // A second active child ends the search, so a result of 0 or more proves there is
            // exactly one. With children 0 and 2 active, found becomes 0 and the visit to child 2
            // returns -1.
            if (found >= 0) {
                return -1;
            }
            found = static_cast<int>(i);
        }
    }
    return found;
}

TEST(Customer, DoesNothingBeforeItsFirstFrameThenDressesAndMakesItsModesInOrder) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    // MakeCustomer runs no frame, so the checks up to the next Step see the customer before its
    // start.
    Customer& customer = world.MakeCustomer();
    EXPECT_EQ(customer.Mode(), nullptr);
    EXPECT_TRUE(customer.Modes().empty());
    customer.ModeAction();  // no current mode: nothing to forward to
    EXPECT_EQ(ActiveChild(*customer.Skins()), -1) << "the variants start inactive";

    world.Step();
    ASSERT_EQ(customer.Modes().size(), 5u);
    const std::vector<std::type_index> expected{typeid(CustomerEnter), typeid(CustomerFree),
                                                typeid(CustomerBowling), typeid(CustomerCafe),
                                                typeid(CustomerExit)};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // typeid needs the object itself to report its run-time class; applied to the pointer it
        // would name the pointer's type.
        const auto& mode = *customer.Modes()[i];
        EXPECT_EQ(std::type_index(typeid(mode)), expected[i]) << i;
    }
    EXPECT_TRUE(customer.IsInMode<CustomerEnter>());
    EXPECT_EQ(customer.FindMode<CustomerCafe>()->FoodTime(), 2.0f);
    EXPECT_EQ(customer.FindMode<CustomerGame>(), nullptr) << "no customer holds one";
    EXPECT_GE(ActiveChild(*customer.Skins()), 0) << "exactly one body";
    EXPECT_GE(ActiveChild(*customer.Head()), 0) << "exactly one head";
}

TEST(Customer, PutsOnEveryBodyAndHeadVariantAcrossCustomers) {
    CustomerScene world(7);
    ASSERT_TRUE(world.loaded) << world.Problems();
    std::vector<Customer*> customers;
    for (int i = 0; i < 40; ++i) {
        // The column i % 8 gives x from -4 to 3, so five customers share each spot: number 13
        // stands at x = 1, as do 5, 21, 29 and 37.
        customers.push_back(&world.MakeCustomer({static_cast<float>(i % 8) - 4.0f, 0, -8}));
    }
    world.Step();
    std::set<int> bodies;
    std::set<int> heads;
    for (Customer* customer : customers) {
        // A customer wearing no variant or several adds -1 to the set, so the comparisons below
        // also prove that each of the 40 wears exactly one body and one head.
        bodies.insert(ActiveChild(*customer->Skins()));
        heads.insert(ActiveChild(*customer->Head()));
    }
    EXPECT_EQ(bodies, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(heads, (std::set<int>{0, 1}));
}

TEST(Customer, TakesAnItemIntoTheHandAndASecondOneReplacesTheBall) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Customer& customer = world.WaitingCustomer();
    Transform& first = world.scene.CreateObject("Ball 1").GetTransform();
    Transform& second = world.scene.CreateObject("Ball 2").GetTransform();
    // The ball starts away from the origin and turned, so the zero local pose checked below can
    // only come from TakeItem.
    first.SetPosition({3, 1, 3});
    first.SetEulerAngles({0, 45, 0});
    customer.TakeItem(PickableType::Box, first);  // the kind is not looked at
    EXPECT_EQ(customer.Ball(), &first);
    EXPECT_EQ(first.Parent(), customer.ItemPoint());
    EXPECT_EQ(first.LocalPosition(), Vec3::Zero());
    EXPECT_LT(Angle(first.LocalRotation(), Quat::Identity()), 1e-3f);

    customer.TakeItem(PickableType::Ball, second);
    EXPECT_EQ(customer.Ball(), &second);
    EXPECT_EQ(first.Parent(), customer.ItemPoint()) << "the earlier ball stays where it is";
    world.scene.Destroy(second.GetObject());
    // The frame lets the destruction take effect before the ball is read again.
    world.Step();
    EXPECT_EQ(customer.Ball(), nullptr) << "a destroyed ball reads as absent";
}

TEST(Customer, RecordsEveryFinishedActivityKeepingDuplicates) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Customer& customer = world.WaitingCustomer();
    auto& bowling = *customer.FindMode<CustomerBowling>();
    auto& cafe = *customer.FindMode<CustomerCafe>();
    // Recording needs no actual visit, which lets tests set up any history. The entries are
    // compared as pointers to the customer's own modes, in the order they were recorded.
    customer.EventDone(bowling);
    customer.EventDone(cafe);
    customer.EventDone(bowling);
    EXPECT_EQ(customer.EventsDone(), (std::vector<CustomerMode*>{&bowling, &cafe, &bowling}));
}

TEST(Customer, ForwardsToTheCurrentModeAlsoByNameFromAnimationEvents) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Customer& customer = world.WaitingCustomer();
    auto& exit = *customer.FindMode<CustomerExit>();
    // Modes without the override ignore what is forwarded.
    customer.ModeAction();
    customer.ModeAction(ModeValue{7});
    customer.ModeReslut();
    customer.ModeExit();
    EXPECT_TRUE(customer.IsInMode<CustomerFree>());

    // Make the exit mode current without its draw: only the switch is under test here.
    customer.EventDone(*customer.FindMode<CustomerCafe>());
    // Entering the exit mode makes a draw that can also pick bowling, and with no lane here that
    // hands the customer back to free choice. The loop therefore switches again until leaving
    // itself is drawn. The cafe visit recorded above takes the cafe out of this draw, which leaves
    // leaving with half of the tries.
    while (!customer.IsInMode<CustomerExit>() ||
           exit.Step() != CustomerExit::ExitType::PrepareExit) {
        customer.SwitchMode<CustomerExit>();
    }
    // Position and destination are both moved to the same point, so a destination near the exit
    // target afterwards must have been set by the forwarded ModeAction.
    customer.GetTransform().SetPosition({5, 0, 5});
    customer.Agent()->SetDestination({5, 0, 5});
    customer.CallOperation("ModeAction");  // as an animation event calls it
    EXPECT_EQ(exit.Step(), CustomerExit::ExitType::PrepareExit);
    EXPECT_LT(Distance(customer.Agent()->Destination(), exit.Target()), 0.2f)
        << "sent back to the exit marker";
    // The operation is named by a string, so renaming the method means changing this text as well.
    // These two calls pass if they return normally.
    customer.CallOperation("ModeReslut");
    customer.CallOperation("ModeExit");
}

TEST(Customer, SwitchingToTheCurrentClassRunsItsInitAgain) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Customer& customer = world.WaitingCustomer();
    auto& free = *customer.FindMode<CustomerFree>();
    const auto draws = free.Draws();
    // The draw suites below rely on this rerun: without it, each sample would read the same old
    // LastDraw.
    customer.SwitchMode<CustomerFree>();
    EXPECT_EQ(free.Draws(), draws + 1);
    EXPECT_TRUE(customer.IsInMode<CustomerFree>());
}

// How often each class comes out of `draws` draws made by `draw`, as fractions.
template <class Draw>
std::map<std::type_index, double> Shares(int draws, Draw draw) {
    std::map<std::type_index, double> shares;
    for (int i = 0; i < draws; ++i) {
        // A class that was never drawn has no entry. Callers read the map with [], which adds a
        // missing class as 0.0, so their copy must not be const.
        shares[draw()] += 1.0 / draws;
    }
    return shares;
}

// For a share of 1/3 one standard deviation is sqrt(1/3 * 2/3 / 3000), about 0.0086, and five make
// 0.043; for a share of 1/2 five make about 0.046. Lowering the number of draws widens this
// spread, so the tolerance would have to grow with it.
constexpr int kDraws = 3000;
// Five standard deviations of a share of 1/3 over kDraws draws.
constexpr double kTolerance = 0.045;

// The three shares of a case add up to 1. A class may be listed more than once in the record, just
// as a customer may repeat a visit.
struct DrawCase {
    const char* name;
    std::vector<const std::type_info*> recorded;  // classes recorded before the draws
    double bowling, cafe, leaving;                // expected shares
};
// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of DrawCase.
void PrintTo(const DrawCase& c, std::ostream* out) {
    *out << c.name;
}

class FreeChoice : public ::testing::TestWithParam<DrawCase> {};

TEST_P(FreeChoice, DrawsUniformlyAndOffersLeavingOnlyOnceSomethingIsRecorded) {
    CustomerScene world(11);
    ASSERT_TRUE(world.loaded) << world.Problems();
    Customer& customer = world.WaitingCustomer();
    for (const std::type_info* type : GetParam().recorded) {
        customer.EventDone(*customer.FindMode(*type));
    }
    auto& free = *customer.FindMode<CustomerFree>();
    auto shares = Shares(kDraws, [&] {
        customer.SwitchMode<CustomerFree>();
        // The class drawn is read rather than the mode the customer ends in, because bowling and
        // the cafe send it straight back to free choice on this level.
        return std::type_index(*free.LastDraw());
    });
    EXPECT_NEAR(shares[typeid(CustomerBowling)], GetParam().bowling, kTolerance);
    EXPECT_NEAR(shares[typeid(CustomerCafe)], GetParam().cafe, kTolerance);
    EXPECT_NEAR(shares[typeid(CustomerExit)], GetParam().leaving, kTolerance);
}

// With nothing recorded two classes are on offer at 1/2 each; any record adds leaving and makes it
// three at 1/3.
INSTANTIATE_TEST_SUITE_P(
    Draws, FreeChoice,
    ::testing::Values(
        DrawCase{"NothingRecorded", {}, 0.5, 0.5, 0.0},
        // Free choice does not ask whether the cafe may be visited again.
        DrawCase{"AfterACafeVisit", {&typeid(CustomerCafe)}, 1 / 3.0, 1 / 3.0, 1 / 3.0},
        DrawCase{"AfterAGame", {&typeid(CustomerBowling)}, 1 / 3.0, 1 / 3.0, 1 / 3.0}),
    CaseName());

class NextActivity : public ::testing::TestWithParam<DrawCase> {};

// Samples the draw made on entering the exit mode, which follows other rules than free choice:
// leaving is on offer even with an empty record, and a recorded cafe visit removes the cafe.
TEST_P(NextActivity, DrawsUniformlyLessTheActivitiesThatMayNotBeRepeated) {
    CustomerScene world(12);
    ASSERT_TRUE(world.loaded) << world.Problems();
    Customer& customer = world.WaitingCustomer();
    for (const std::type_info* type : GetParam().recorded) {
        customer.EventDone(*customer.FindMode(*type));
    }
    auto& exit = *customer.FindMode<CustomerExit>();
    auto shares = Shares(kDraws, [&] {
        customer.SwitchMode<CustomerExit>();
        return std::type_index(*exit.LastDraw());
    });
    EXPECT_NEAR(shares[typeid(CustomerBowling)], GetParam().bowling, kTolerance);
    EXPECT_NEAR(shares[typeid(CustomerCafe)], GetParam().cafe, kTolerance);
    EXPECT_NEAR(shares[typeid(CustomerExit)], GetParam().leaving, kTolerance);
}

// Repeats carry no extra weight. Two recorded games still leave bowling at 1/3, and two cafe
// visits remove the cafe just as one does, leaving two classes at 1/2 each.
INSTANTIATE_TEST_SUITE_P(
    Draws, NextActivity,
    ::testing::Values(DrawCase{"NothingRecorded", {}, 1 / 3.0, 1 / 3.0, 1 / 3.0},
                      DrawCase{"AfterGames",
                               {&typeid(CustomerBowling), &typeid(CustomerBowling)},
                               1 / 3.0,
                               1 / 3.0,
                               1 / 3.0},
                      DrawCase{"AfterACafeVisit", {&typeid(CustomerCafe)}, 0.5, 0.0, 0.5},
                      DrawCase{
                          "AfterTwoCafeVisits",
                          {&typeid(CustomerCafe), &typeid(CustomerBowling), &typeid(CustomerCafe)},
                          0.5,
                          0.0,
                          0.5}),
    CaseName());

}  // namespace
}  // namespace pinfall::test
