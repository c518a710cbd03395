#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/autopilot/Autopilot.h"
#include "autopilot/AlleyWorld.h"
#include "game/customers/Customer.h"
#include "game/economy/CashierPeople.h"
#include "game/economy/UnlockZone.h"
#include "game/items/BallContainer.h"
#include "game/lane/Track.h"
#include "platform/navigation/NavigationWorld.h"
#include "support/CaseName.h"

namespace pinfall::test {
namespace {

// One fixed situation: how the alley is set up, what the autopilot should set out to do and
// where the first drag should point.
struct Situation {
    const char* name;
    std::function<void(AlleyWorld&)> setUp;  // after the start and one second of play
    Autopilot::Task task;
    std::function<Vec3(AlleyWorld&)> goal;  // where the figure should head
    bool walks;                             // false: it stands where it is and lets go
};

void PrintTo(const Situation& s, std::ostream* out) {
    *out << s.name;
}

Vec3 Shelf(AlleyWorld& world) {
    return world.scene.FindFirst<BallContainer>()->GetTopUpPoint();
}

Vec3 FirstRack(AlleyWorld& world) {
    return world.scene.FindFirst<Track>()->GoTopUpBall();
}

Vec3 LaneTwoZone(AlleyWorld& world) {
    return world.Get<UnlockZone>("Zone lane 2").PayingArea()->GetTransform().Position();
}

// Where the first leg of the shortest walk on the open floor from `from` toward `goal` ends
// (goals inside furniture are walked to the nearest open floor).
Vec3 FirstLeg(AlleyWorld& world, Vec3 from, Vec3 goal) {
    const NavigationWorld& nav = world.scene.Service<NavigationWorld>();
    std::vector<Vec3> corners;
    if (!nav.FindPath(from, goal, corners)) {
        const std::optional<Vec3> open = nav.ClosestPoint(goal);
        if (!open || !nav.FindPath(from, *open, corners)) {
            return goal;
        }
    }
    return corners.size() > 1 ? corners[1] : goal;
}

Vec3 StaffedTill(AlleyWorld& world) {
    return world.scene.FindFirst<CashierPeople>()->CashPlace()->Position();
}

// A customer's payment of `money` at the staffed till, left lying there as piles.
void PayAtTheTill(AlleyWorld& w, float money) {
    w.scene.FindFirst<CashierPeople>()->AddCash(w.Named("Spawn point").GetTransform(), money);
}

// Empty hands: what the first second at the shelf picked up goes in the bin.
void DropEverything(AlleyWorld& w) {
    while (Transform* item = w.ThePlayer().GetItem()) {
        w.scene.Destroy(item->GetObject());
    }
}

Track& LaneNamed(AlleyWorld& world, const char* name) {
    return world.Get<Track>(name);
}

// Lane 2 bought, both racks dry; lane 2's queue full and longer than lane 1's (where the
// first customer has queued by now); the player beside lane 1's queue, nearer its rack, with
// two balls in hand.
void TwoDryQueues(AlleyWorld& w) {
    DropEverything(w);
    w.ThePlayer().AddCash(30.0f);
    w.Teleport(LaneTwoZone(w));
    w.RunSeconds(3.0);
    DropEverything(w);
    Track& laneTwo = LaneNamed(w, "Lane 2");
    while (laneTwo.IsHavePlace()) {
        Transform& figure = w.MakeItem("Customer", laneTwo.GetTransform().Position());
        figure.SetPosition(laneTwo.GoToOrder(*figure.GetObject().GetComponent<Customer>()));
    }
    EXPECT_LT(LaneNamed(w, "Lane 1").OrderCount(), laneTwo.OrderCount());
    EXPECT_EQ(LaneNamed(w, "Lane 1").BallCount() + laneTwo.BallCount(), 0);
    w.Teleport({1.0f, 0.0f, 3.6f});
    for (int i = 0; i < 2; ++i) {
        w.ThePlayer().TakeItem(PickableType::Ball, w.MakeItem("Ball", {1.0f, 1.0f, 3.6f}));
    }
}

const Situation kSituations[] = {
    {"WalkToTheShelf",
     [](AlleyWorld& w) {
         DropEverything(w);
         w.Teleport({3.0f, 0.0f, -3.0f});
     },
     Autopilot::Task::FetchBalls, Shelf, true},
    {"StandInAnAffordableZone",
     [](AlleyWorld& w) {
         w.ThePlayer().AddCash(30.0f);
         w.Teleport(LaneTwoZone(w));
     },
     Autopilot::Task::BuyZone, LaneTwoZone, false},
    {"CarryBallsToTheLaneWhoseRackIsEmpty",
     [](AlleyWorld& w) {
         DropEverything(w);
         w.Teleport({4.0f, 0.0f, 3.5f});
         for (int i = 0; i < 2; ++i) {
             w.ThePlayer().TakeItem(PickableType::Ball, w.MakeItem("Ball", {4.0f, 1.0f, 3.5f}));
         }
     },
     Autopilot::Task::FillRack, FirstRack, true},
    // Cash is worth a walk to the till when it pays for the next zone (lane 2, 30)...
    {"CollectCashThatBuysTheNextZone",
     [](AlleyWorld& w) {
         DropEverything(w);
         w.Teleport({3.0f, 0.0f, -3.0f});
         PayAtTheTill(w, 30.0f);
     },
     Autopilot::Task::CollectCash, StaffedTill, true},
    // ...and until then the racks come first.
    {"LeaveCashThatBuysNothingYetForTheShelf",
     [](AlleyWorld& w) {
         DropEverything(w);
         w.Teleport({3.0f, 0.0f, -3.0f});
         PayAtTheTill(w, 25.0f);
     },
     Autopilot::Task::FetchBalls, Shelf, true},
};

class AutopilotSituationTest : public ::testing::TestWithParam<Situation> {};

// The pointer, frame by frame, from the moment the autopilot takes over.
TEST_P(AutopilotSituationTest, PointerOutput) {
    const Situation& s = GetParam();
    AlleyWorld world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    world.RunSeconds(1.0);
    s.setUp(world);
    Autopilot pilot(world.scene);
    world.loop.SetPointerSource(&pilot);
    const Vec3 from = world.PlayerTransform().Position();

    world.Step();
    const Pointer& pointer = world.scene.GetPointer();
    EXPECT_EQ(pilot.CurrentTask(), s.task) << Autopilot::TaskName(pilot.CurrentTask());
    if (!s.walks) {
        for (int frame = 0; frame < 30; ++frame) {
            EXPECT_FALSE(pointer.IsHeld()) << "frame " << frame;
            world.Step();
        }
        return;
    }
    // Frame 1: the press, at the anchor; the figure does not walk in that frame.
    EXPECT_TRUE(pointer.WentDown());
    EXPECT_EQ(pointer.Position(), Autopilot::kAnchor);
    // Frame 2: a full drag along the first leg of the way to the goal (screen right is world
    // +x, screen up is +z).
    const Vec3 goal = s.goal(world);
    const Vec3 leg = FirstLeg(world, from, goal);
    world.Step();
    const Vec2 wanted = Vec2{leg.x - from.x, leg.z - from.z} *
                        (1.0f / Vec2{leg.x - from.x, leg.z - from.z}.Length());
    const Vec2 drag = pointer.Position() - Autopilot::kAnchor;
    EXPECT_TRUE(pointer.IsHeld());
    EXPECT_NEAR(drag.Length(), Autopilot::kFullDrag, 0.01f);
    EXPECT_NEAR(drag.x / drag.Length(), wanted.x, 0.02f);
    EXPECT_NEAR(drag.y / drag.Length(), wanted.y, 0.02f);
    // And the figure gets there.
    EXPECT_TRUE(world.StepUntil(
        [&] {
            const Vec3 at = world.PlayerTransform().Position();
            return std::hypot(at.x - goal.x, at.z - goal.z) < 1.5f;
        },
        60 * 5));
}

INSTANTIATE_TEST_SUITE_P(Alley, AutopilotSituationTest, ::testing::ValuesIn(kSituations),
                         CaseName());

// Of two dry racks with queues the longer queue first, though the other rack is nearer:
// serving a queue shortens it, so the two take turns instead of the nearer taking all.
TEST(AutopilotTest, CarriesBallsToTheLongerOfTwoDryQueues) {
    AlleyWorld world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    world.RunSeconds(1.0);
    TwoDryQueues(world);
    Autopilot pilot(world.scene);
    world.loop.SetPointerSource(&pilot);
    world.Step();
    EXPECT_EQ(pilot.CurrentTask(), Autopilot::Task::FillRack)
        << Autopilot::TaskName(pilot.CurrentTask());
    const Vec3 rack = LaneNamed(world, "Lane 2").GoTopUpBall();
    EXPECT_LT(std::hypot(pilot.Target().x - rack.x, pilot.Target().z - rack.z), 0.01f);
}

TEST(AutopilotTest, StandingInTheZoneBuysIt) {
    AlleyWorld world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    world.RunSeconds(1.0);
    world.ThePlayer().AddCash(30.0f);
    world.Teleport(LaneTwoZone(world));
    Autopilot pilot(world.scene);
    world.loop.SetPointerSource(&pilot);
    Ref<UnlockZone> zone(&world.Get<UnlockZone>("Zone lane 2"));
    EXPECT_TRUE(world.StepUntil([&] { return !zone; }, 60 * 5));
    EXPECT_FLOAT_EQ(world.ThePlayer().Cash(), 0.0f);
}

}  // namespace
}  // namespace pinfall::test
