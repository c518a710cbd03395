#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>

#include "game/customers/CustomerBowling.h"
#include "game/economy/CashierPeople.h"
#include "game/lane/StartedLaneTest.h"
#include "platform/animation/Animator.h"
#include "support/CaseName.h"
#include "support/Seeds.h"

namespace pinfall::test {
namespace {

using GameType = CustomerBowling::GameType;

constexpr int Frames(double seconds) {
    return static_cast<int>(seconds * 60.0 + 0.5);
}

class CustomerBowlingTest : public StartedLaneTest {
  protected:
    explicit CustomerBowlingTest(std::uint64_t seed = 1) : StartedLaneTest(seed) {}

    static CustomerBowling& ModeOf(const Customer& customer) {
        return *customer.FindMode<CustomerBowling>();
    }
    CashierPeople& till() { return world.Get<CashierPeople>("Till Figure"); }
    // Lets the customer in and waits until it has chosen to bowl and joined a queue.
    Customer& Arrive(char which) {
        Customer& customer = world.Bowler(which);
        customer.GetObject().SetActive(true);
        const StepOutcome chose =
            world.StepUntil([&] { return customer.IsInMode<CustomerBowling>(); }, 600);
        EXPECT_TRUE(chose) << "customer " << which << " choosing to bowl " << chose;
        return customer;
    }
    // Steps until the customer has paid at the staffed till. Paying is watched at the till
    // itself: a customer that has paid may draw bowling again within the same frame.
    StepOutcome PaysAtTheTill(const Customer& customer, double seconds) {
        return world.StepUntil([&] { return till().LastCustomer() == &customer.GetTransform(); },
                               Frames(seconds));
    }
    float WaitingMoney() {
        float total = 0.0f;
        for (const CashStack& pile : till().WaitingPiles()) {
            total += pile.Money;
        }
        return total;
    }
};

// One game's end as the lane reports it: the pins that fell, the reaction and the payment.
struct PlayedGame {
    int fallen;
    const char* reaction;
    float paid;

    friend void PrintTo(const PlayedGame& game, std::ostream* out) {
        *out << game.fallen << " pins";
    }
};

class CustomerBowlingScore : public CustomerBowlingTest,
                             public ::testing::WithParamInterface<PlayedGame> {};

TEST_P(CustomerBowlingScore, IsReactedToAndPaidFivePerFallenPin) {
    const PlayedGame game = GetParam();
    Customer& customer = Arrive('A');
    world.RunSeconds(4.0);  // walks up to the bowling spot
    ASSERT_EQ(ModeOf(customer).Step(), GameType::Order);

    lane().SetCustomerPlayer(customer);
    // The lane reads the pins' bodies: these report falling speeds without moving.
    for (int i = 0; i < game.fallen; ++i) {
        Rigidbody& pin = *lane().Pins()[static_cast<std::size_t>(i)].Rigidbody;
        pin.SetKinematic(true);
        pin.SetVelocity({0, 3, 0});
    }
    Animator& anim = *customer.Anim();
    world.StepUntil([&] { return anim.StateName() == game.reaction; }, 300);
    EXPECT_EQ(anim.StateName(), game.reaction);
    EXPECT_EQ(ModeOf(customer).Reward(), game.fallen);
    const StepOutcome paid = PaysAtTheTill(customer, 20.0);
    ASSERT_TRUE(paid) << paid;
    EXPECT_EQ(WaitingMoney(), game.paid);
}

INSTANTIATE_TEST_SUITE_P(APlayedGame, CustomerBowlingScore,
                         ::testing::Values(PlayedGame{10, "Strike", 50},
                                           PlayedGame{9, "SoClose", 45},
                                           PlayedGame{5, "SoClose", 25}, PlayedGame{4, "Bad", 20},
                                           PlayedGame{0, "Bad", 0}),
                         CaseName());

TEST_F(CustomerBowlingTest, WithOnlyTheSecondOfThreeLanesWithRoomEveryChoiceIsTheSecond) {
    LaneTestScene three;
    ASSERT_TRUE(three.loaded) << three.Problems();
    Object& first = three.Named("Lane");
    Track& second = *three.scene.Copy(first).GetComponent<Track>();
    Track& third = *three.scene.Copy(first).GetComponent<Track>();
    three.Start();
    three.Step();
    for (Track* full : {&three.Lane(), &third}) {
        for (int i = 0; i < Track::kDefaultOrderLimit; ++i) {
            full->GoToOrder(three.Bowler('D'));
        }
    }
    Customer& customer = three.Bowler('A');
    customer.GetObject().SetActive(true);
    three.StepUntil([&] { return customer.IsInMode<CustomerBowling>(); }, 600);
    ASSERT_TRUE(customer.IsInMode<CustomerBowling>());
    for (int draw = 0; draw < 20; ++draw) {
        EXPECT_EQ(ModeOf(customer).GetTrack(), &second);
        EXPECT_EQ(second.OrderCount(), 1);
        second.PlayerExit();  // out of the queue again, then a fresh choice
        customer.SwitchMode<CustomerBowling>();
    }
}

// The whole game on the lane scene, with real pins, whatever the scene's numbers draw.
class CustomerBowlingGame : public CustomerBowlingTest, public ::testing::WithParamInterface<Seed> {
  protected:
    CustomerBowlingGame() : CustomerBowlingTest(GetParam().value) {}
};

TEST_P(CustomerBowlingGame, FromQueueToRackToThrowToTill) {
    world.FillRack(1);
    Customer& customer = Arrive('A');
    CustomerBowling& mode = ModeOf(customer);
    ASSERT_TRUE(world.StepUntil([&] { return mode.Step() == GameType::GetBall; }, Frames(10)));
    // Fetches the ball at the rack: the grasp of the "TakeBall" clip takes it.
    ASSERT_TRUE(world.StepUntil([&] { return customer.Ball() != nullptr; }, Frames(5)));
    EXPECT_EQ(lane().BallCount(), 0);
    EXPECT_EQ(customer.Ball()->Parent(), customer.ItemPoint());
    // Back on the spot it throws: the release of the "Play" clip starts the play.
    ASSERT_TRUE(world.StepUntil([&] { return lane().IsPlay(); }, Frames(5)));
    EXPECT_TRUE(mode.IsPlay());
    EXPECT_EQ(customer.Ball()->Parent(), nullptr);
    auto* thrown = customer.Ball()->GetObject().GetComponent<Rigidbody>();
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->Mass(), 100.0f);
    world.Step();
    const Vec3 v = thrown->Velocity();
    EXPECT_GT(v.z, 17.0f);  // down the lane, 18 to 20 units per second
    EXPECT_LT(std::abs(v.x), 2.1f);
    // The score comes from the pins the ball scatters; then off to the till to pay.
    ASSERT_TRUE(world.StepUntil([&] { return mode.Step() == GameType::Cashier; }, Frames(10)));
    const int score = mode.Reward();
    EXPECT_EQ(score, lane().GetScore());
    const StepOutcome paid = PaysAtTheTill(customer, 20.0);
    ASSERT_TRUE(paid) << paid;
    EXPECT_EQ(WaitingMoney(), 5.0f * static_cast<float>(score));
}

INSTANTIATE_TEST_SUITE_P(EverySeed, CustomerBowlingGame, ::testing::ValuesIn(kWholeGameSeeds),
                         CaseName());

}  // namespace
}  // namespace pinfall::test
