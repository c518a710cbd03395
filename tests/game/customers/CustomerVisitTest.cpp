/*
 * Follows a customer through a visit on a level with nothing to visit: in through the main door,
 * waiting in free choice, and out again by way of the exit marker. Timing is checked by stepping
 * frames and reading the mode, the agent, the door leaves and the door's scheduled closes. Since
 * leaving is not offered to a customer with an empty record, the tests that need it to leave first
 * record a bowling visit that never took place.
 */
#include <gtest/gtest.h>

#include "game/customers/CustomerBowling.h"
#include "game/customers/CustomerCafe.h"
#include "game/customers/CustomerEnter.h"
#include "game/customers/CustomerExit.h"
#include "game/customers/CustomerFree.h"
#include "game/customers/CustomerScene.h"

namespace pinfall::test {
namespace {

// The enter leaf's turn in degrees.
float EnterAngle(const Door& door) {
    // Euler angles are read as 0 to 360, so a small negative turn appears just below 360. Mapping
    // 350 to -10 keeps a leaf that closes to a hair under zero near 0 in the comparisons.
    float yaw = door.EnterLeaf()->LocalRotation().Euler().y;
    return yaw > 180.0f ? yaw - 360.0f : yaw;
}

TEST(CustomerEnter, OpensTheDoorAndChoosesOnlyAfterItsDelayWithTheAgentHeldMeanwhile) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Customer& customer = world.MakeCustomer({0, 0, -3});
    world.Step();
    ASSERT_TRUE(customer.IsInMode<CustomerEnter>());
    Door& door = world.MainDoor();
    EXPECT_TRUE(door.IsInvoking(&Door::CloseDoorEnter)) << "the close is scheduled";
    EXPECT_FALSE(customer.Agent()->UpdatePosition());
    EXPECT_FLOAT_EQ(customer.Anim()->GetFloat("Move"), 0.3f);
    auto& free = *customer.FindMode<CustomerFree>();

    // The count starts at 1 because the Step above already ran the customer's first frame. The
    // limit of 60 ends the loop if the customer never gets past entering.
    int frames = 1;
    while (customer.IsInMode<CustomerEnter>() && frames < 60) {
        EXPECT_EQ(free.Draws(), 0u) << "nothing is chosen during the delay";
        EXPECT_FALSE(customer.Agent()->UpdatePosition());
        world.Step();
        ++frames;
    }
    // The delay is 0.1 s: the lower bound gives way only to rounding, while the upper one allows
    // two more frames for the switch to be seen.
    EXPECT_GE(frames * kHeadlessFrameSeconds, 0.1 - 1e-6);
    EXPECT_LE(frames * kHeadlessFrameSeconds, 0.1 + 2 * kHeadlessFrameSeconds);
    EXPECT_TRUE(customer.IsInMode<CustomerFree>());
    EXPECT_TRUE(customer.Agent()->UpdatePosition());
    // Once the agent drives the position again, its own idea of where it is must match the
    // transform, or the customer would jump there.
    EXPECT_LT(Distance(customer.Agent()->NextPosition(), customer.GetTransform().Position()),
              0.05f);
    EXPECT_GT(EnterAngle(door), 0.0f) << "the enter leaf swung open";
    // Two seconds cover the 1.5 s until the close as well as the swing back.
    world.RunSeconds(2.0);
    EXPECT_NEAR(EnterAngle(door), 0.0f, 1e-3f) << "and closed 1.5 s after the arrival";
}

// The mend of the unbounded choice: with no lane, no cafe and nothing recorded, a customer
// waits in free choice and draws once per frame; it sets off as soon as something is open
// to it (here leaving, once a visit is recorded).
TEST(CustomerFree, WithNothingToVisitWaitsAndDrawsAgainOncePerFrame) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Customer& customer = world.WaitingCustomer();
    auto& free = *customer.FindMode<CustomerFree>();
    EXPECT_TRUE(customer.IsInMode<CustomerFree>());
    EXPECT_TRUE(free.IsWaiting());
    EXPECT_EQ(customer.Anim()->GetFloat("Move"), 0.0f) << "it stands while it waits";
    for (int frame = 0; frame < 120; ++frame) {
        // The counter is read afresh before each frame, so a frame with no draw or with two fails
        // at once instead of evening out over the run.
        const auto draws = free.Draws();
        world.Step();
        ASSERT_EQ(free.Draws(), draws + 1) << "one draw in frame " << frame;
        ASSERT_TRUE(customer.IsInMode<CustomerFree>());
    }
    EXPECT_NE(free.LastDraw(), &typeid(CustomerExit)) << "leaving is not offered";

    customer.EventDone(*customer.FindMode<CustomerBowling>());
    // The draws may pick bowling or the cafe first, and both hand the customer back, so leaving
    // can take several frames.
    ASSERT_TRUE(world.StepUntil([&] { return customer.IsInMode<CustomerExit>(); }, 120));
    EXPECT_FALSE(free.IsWaiting());
    EXPECT_EQ(customer.FindMode<CustomerExit>()->Step(), CustomerExit::ExitType::PrepareExit);
    EXPECT_FLOAT_EQ(customer.Anim()->GetFloat("Move"), 0.3f) << "and walks off";
}

// The activities hand a customer back when there is nothing to visit, without a crash even
// when many wait at once.
TEST(CustomerFree, ManyWaitingCustomersRunForAMinute) {
    CustomerScene world(3);
    ASSERT_TRUE(world.loaded) << world.Problems();
    CustomerController& spawner = world.Spawner();
    spawner.AddMaxCustomers(6);
    // The spawner adds one customer every 3 s, so the sixth arrives after about 18 s and the rest
    // of the minute runs with all six waiting. With nothing recorded none of them can leave, which
    // is why the full count is expected at the end.
    world.RunSeconds(60.0);
    ASSERT_EQ(spawner.Bots().size(), 6u);
    for (const Ref<Customer>& customer : spawner.Bots()) {
        EXPECT_TRUE(customer->IsInMode<CustomerFree>());
        EXPECT_TRUE(customer->FindMode<CustomerFree>()->IsWaiting());
    }
}

TEST(CustomerActivities, WithNothingToVisitSendTheCustomerBackToChoosing) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Customer& customer = world.WaitingCustomer();
    // The hand-back happens inside SwitchMode itself: no frame runs between the switch and the
    // check.
    customer.SwitchMode<CustomerBowling>();
    EXPECT_TRUE(customer.IsInMode<CustomerFree>());
    customer.SwitchMode<CustomerCafe>();
    EXPECT_TRUE(customer.IsInMode<CustomerFree>());
    EXPECT_EQ(customer.FindMode<CustomerCafe>()->GetCafe(), nullptr);
}

// Walks a waiting customer out: records a visit and lets it draw until it leaves.
CustomerExit& StartLeaving(CustomerScene& world, Customer& customer) {
    customer.EventDone(*customer.FindMode<CustomerBowling>());
    // ASSERT_TRUE returns without a value and so cannot be used in a function that returns a
    // reference. After a failure here the calling test carries on.
    EXPECT_TRUE(world.StepUntil([&] { return customer.IsInMode<CustomerExit>(); }, 120));
    return *customer.FindMode<CustomerExit>();
}

TEST(CustomerExit, WalksToTheMarkerThenOutThroughTheExitLeafAndDeactivates) {
    CustomerScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    Customer& customer = world.WaitingCustomer({0, 0, 6});  // inside, after a visit
    CustomerExit& exit = StartLeaving(world, customer);
    const Vec3 marker = world.scene.FindWithTag("Finish")->GetTransform().Position();
    // Child 0 of the marker is the point outside the door. Both positions are copied before the
    // walk and serve as the expected targets of the two legs.
    const Vec3 outside = world.scene.FindWithTag("Finish")->GetTransform().Child(0).Position();
    EXPECT_EQ(exit.Target(), marker);
    EXPECT_FLOAT_EQ(customer.Anim()->GetFloat("Move"), 0.3f);
    Door& door = world.MainDoor();

    // First leg: inside, to the marker.
    ASSERT_TRUE(world.StepUntil([&] { return exit.Step() == CustomerExit::ExitType::Exit; }, 600));
    // The marker counts as reached from half a unit away; the extra 0.1 is slack for the check.
    EXPECT_LT(Distance(customer.GetTransform().Position(), marker), 0.5f + 0.1f);
    EXPECT_EQ(exit.Target(), outside);
    EXPECT_TRUE(door.IsInvoking(&Door::CloseDoorExit)) << "the exit leaf closes 2 s later";

    // Second leg: out through the door.
    ASSERT_TRUE(world.StepUntil([&] { return !customer.GetObject().ActiveSelf(); }, 600));
    EXPECT_LT(Distance(customer.GetTransform().Position(), outside), 0.3f);
    EXPECT_TRUE(door.IsInvoking(&Door::CloseDoorExit)) << "pushed back to 2 s from now";
    // The leaf's -100 degrees read as 260 here, since -100 + 360 = 260.
    const float exitAngle = door.ExitLeaf()->LocalRotation().Euler().y;
    EXPECT_NEAR(exitAngle, 260.0f, 1e-2f) << "held open at -100 degrees";
    // The 2 s count from the moment the customer went out. After 1.9 s the leaf must still be
    // open, and 0.7 s later, at 2.6 s, it must be closed. The closed pose is compared as a
    // rotation, which avoids the jump between 0 and 360.
    world.RunSeconds(1.9);
    EXPECT_NEAR(door.ExitLeaf()->LocalRotation().Euler().y, 260.0f, 1e-2f);
    world.RunSeconds(0.7);
    EXPECT_LT(Angle(door.ExitLeaf()->LocalRotation(), Quat::Identity()), 1e-2f);
}

TEST(CustomerExit, DeactivatesInTheSameFrameWhenTheOutsidePointIsAlreadyInReach) {
    // The marker's child half a unit from the marker, on the side customers come from.
    CustomerScene world(1, Replaced(CustomersSceneText(), R"("position": [0, 0, -5]}]})",
                                    R"("position": [0, 0, 0.5]}]})"));
    ASSERT_TRUE(world.loaded) << world.Problems();
    Customer& customer = world.WaitingCustomer({0, 0, 6});
    CustomerExit& exit = StartLeaving(world, customer);
    // The condition runs before each step and once more after the last, so its inner check looks
    // at the state between frames. A customer seen active with its step at Exit would mean that
    // the second leg took a frame of its own.
    ASSERT_TRUE(world.StepUntil(
        [&] {
            EXPECT_FALSE(exit.Step() == CustomerExit::ExitType::Exit &&
                         customer.GetObject().ActiveSelf())
                << "never seen walking the second leg";
            return !customer.GetObject().ActiveSelf();
        },
        600));
    // The second leg is still entered, not skipped: the step has moved on to Exit and the door's
    // close is scheduled as on a longer walk.
    EXPECT_EQ(exit.Step(), CustomerExit::ExitType::Exit);
    EXPECT_TRUE(world.MainDoor().IsInvoking(&Door::CloseDoorExit));
}

}  // namespace
}  // namespace pinfall::test
