/*
 * Drives customers through a visit to the lane: choosing one with room, queueing, fetching a ball,
 * throwing, reacting to the score and paying at the till. The fixture holds one started scene with
 * a single lane. Tests that need a clean till for each case, or more lanes before the start, build
 * scenes of their own. Progress is read from the customer's mode and its step, the lane's counts
 * and the piles at the till.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "game/customers/CustomerBowling.h"
#include "game/economy/CashierPeople.h"
#include "game/lane/LaneTestScene.h"
#include "platform/animation/Animator.h"

namespace pinfall::test {
namespace {

using GameType = CustomerBowling::GameType;

class CustomerBowlingTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture, and so a new world, for each test. A failed assertion here
    // skips the test's body, which therefore never runs on a scene that did not load.
    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        world.Start();
        world.Step();
    }
    Track& lane() { return world.Lane(); }
    CustomerBowling& ModeOf(Customer& customer) { return *customer.FindMode<CustomerBowling>(); }
    // Lets the customer in and waits until it has chosen to bowl and joined a queue.
    Customer& Arrive(char which) {
        // The bowler is switched on here, so nothing happens to it before a test asks for it.
        Customer& customer = world.Bowler(which);
        customer.GetObject().SetActive(true);
        for (int frame = 0; frame < 600; ++frame) {
            world.Step();
            if (customer.IsInMode<CustomerBowling>()) {
                return customer;
            }
        }
        // ASSERT macros cannot be used in a function that returns a value, so this records the
        // failure and the caller still gets the customer.
        ADD_FAILURE() << "customer " << which << " never chose to bowl";
        return customer;
    }
    // The condition is tested before each step, so one that already holds costs no frame; the last
    // test covers the final step. At 60 frames per second, 5.0 seconds allow 300 steps.
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            if (done()) {
                return true;
            }
            world.Step();
        }
        return done();
    }
    float WaitingMoney() {
        float total = 0.0f;
        for (const CashStack& pile : world.Get<CashierPeople>("Till Figure").WaitingPiles()) {
            total += pile.Money;
        }
        return total;
    }

    LaneTestScene world;
};

TEST_F(CustomerBowlingTest, APlayedGameIsReactedToAndPaidFivePerFallenPin) {
    struct Case {
        int fallen;
        const char* reaction;
        float paid;
    };
    // The cases sit on both sides of the borders between reactions: 10 against 9 pins, and 5
    // against 4. The expected money is five times the pins, down to nothing for none.
    for (const Case c : {Case{10, "Strike", 50}, Case{9, "SoClose", 45}, Case{5, "SoClose", 25},
                         Case{4, "Bad", 20}, Case{0, "Bad", 0}}) {
        // A new scene for each case, because money left at the till by an earlier one would be
        // added to the next sum.
        LaneTestScene fresh;
        ASSERT_TRUE(fresh.loaded) << fresh.Problems();
        fresh.Start();
        fresh.Step();
        Customer& customer = fresh.Bowler('A');
        customer.GetObject().SetActive(true);
        for (int frame = 0; frame < 600 && !customer.IsInMode<CustomerBowling>(); ++frame) {
            fresh.Step();
        }
        ASSERT_TRUE(customer.IsInMode<CustomerBowling>());
        fresh.RunSeconds(4.0);  // walks up to the bowling spot
        // The customer must be standing in the queue before the lane is told to take it as its
        // player.
        ASSERT_EQ(customer.FindMode<CustomerBowling>()->Step(), GameType::Order);

        // Names the player directly, so the case needs neither a ball in the rack nor a real
        // throw, and the number of fallen pins is exact.
        fresh.Lane().SetCustomerPlayer(customer);
        // The lane reads the pins' bodies: these report falling speeds without moving.
        for (int i = 0; i < c.fallen; ++i) {
            Rigidbody& pin = *fresh.Lane().Pins()[static_cast<std::size_t>(i)].Rigidbody;
            pin.SetKinematic(true);
            pin.SetVelocity({0, 3, 0});
        }
        Animator& anim = *customer.Anim();
        // Stops in the first frame that shows the reaction, since the state may have passed by the
        // end of a fixed wait.
        for (int frame = 0; frame < 300 && anim.StateName() != c.reaction; ++frame) {
            fresh.Step();
        }
        EXPECT_EQ(anim.StateName(), c.reaction) << c.fallen << " pins";
        // The reward is a count of pins, not money: 9 pins give a reward of 9 and a payment of 45.
        EXPECT_EQ(customer.FindMode<CustomerBowling>()->Reward(), c.fallen);
        // Leaving the bowling mode marks the end of the visit, so the piles are counted after
        // that.
        for (int frame = 0; frame < 60 * 20 && customer.IsInMode<CustomerBowling>(); ++frame) {
            fresh.Step();
        }
        float paid = 0.0f;
        for (const CashStack& pile : fresh.Get<CashierPeople>("Till Figure").WaitingPiles()) {
            paid += pile.Money;
        }
        // Exact comparison is fine here, as small whole numbers have exact float values.
        EXPECT_EQ(paid, c.paid) << c.fallen << " pins";
    }
}

TEST_F(CustomerBowlingTest, WithOnlyTheSecondOfThreeLanesWithRoomEveryChoiceIsTheSecond) {
    LaneTestScene three;
    ASSERT_TRUE(three.loaded) << three.Problems();
    Object& first = three.Named("Lane");
    // The copies are made before Start, so all three lanes start together.
    Track& second = *three.scene.Copy(first).GetComponent<Track>();
    Track& third = *three.scene.Copy(first).GetComponent<Track>();
    three.Start();
    three.Step();
    // Both other lanes are filled to the queue limit, which leaves the second as the one lane with
    // room.
    for (Track* full : {&three.Lane(), &third}) {
        for (int i = 0; i < Track::kDefaultOrderLimit; ++i) {
            full->GoToOrder(three.Bowler('D'));
        }
    }
    Customer& customer = three.Bowler('A');
    customer.GetObject().SetActive(true);
    for (int frame = 0; frame < 600 && !customer.IsInMode<CustomerBowling>(); ++frame) {
        three.Step();
    }
    ASSERT_TRUE(customer.IsInMode<CustomerBowling>());
    // One right choice would prove little: a draw that ignored the queues would hit the second
    // lane one time in three, but hardly ever twenty times in a row.
    for (int draw = 0; draw < 20; ++draw) {
        EXPECT_EQ(customer.FindMode<CustomerBowling>()->GetTrack(), &second);
        // Exactly one in the queue also shows that the customer's place from the previous round
        // was given up.
        EXPECT_EQ(second.OrderCount(), 1);
        second.PlayerExit();  // out of the queue again, then a fresh choice
        customer.SwitchMode<CustomerBowling>();
    }
}

TEST_F(CustomerBowlingTest, AWholeGameFromQueueToRackToThrowToTill) {
    // With a single ball in the rack, the count drops to 0 as soon as the customer takes it.
    world.FillRack(1);
    Customer& customer = Arrive('A');
    CustomerBowling& mode = ModeOf(customer);
    ASSERT_TRUE(StepUntil([&] { return mode.Step() == GameType::GetBall; }, 10.0));
    // Fetches the ball at the rack: the grasp of the "TakeBall" clip takes it.
    ASSERT_TRUE(StepUntil([&] { return customer.Ball() != nullptr; }, 5.0));
    EXPECT_EQ(lane().BallCount(), 0);
    EXPECT_EQ(customer.Ball()->Parent(), customer.ItemPoint());
    // Back on the spot it throws: the release of the "Play" clip starts the play.
    ASSERT_TRUE(StepUntil([&] { return lane().IsPlay(); }, 5.0));
    EXPECT_TRUE(mode.IsPlay());
    // The ball has left the hand, yet the customer still refers to it, which is how the test gets
    // at its body.
    EXPECT_EQ(customer.Ball()->Parent(), nullptr);
    auto* thrown = customer.Ball()->GetObject().GetComponent<Rigidbody>();
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->Mass(), 100.0f);
    // One more frame, so that the speed is read after the throw has passed through a step of the
    // level.
    world.Step();
    const Vec3 v = thrown->Velocity();
    EXPECT_GT(v.z, 17.0f);  // down the lane, 18 to 20 units per second
    EXPECT_LT(std::abs(v.x), 2.1f);
    // The score comes from the pins the ball scatters; then off to the till to pay.
    ASSERT_TRUE(StepUntil([&] { return mode.Step() == GameType::Cashier; }, 10.0));
    // How many pins fall is up to the physics, so no number is fixed here. The score is compared
    // with the lane's own and then used to work out the payment: 7 pins would mean 35.
    const int score = mode.Reward();
    EXPECT_EQ(score, lane().GetScore());
    ASSERT_TRUE(StepUntil([&] { return !customer.IsInMode<CustomerBowling>(); }, 20.0));
    EXPECT_EQ(WaitingMoney(), 5.0f * static_cast<float>(score));
}

}  // namespace
}  // namespace pinfall::test
