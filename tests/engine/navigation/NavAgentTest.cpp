/*
 * Checks agents that walk a navigation mesh: finding a way round a wall, stopping, leaving and
 * rejoining the crowd, being moved by code and avoiding each other. Each test lays out floor, wall
 * and agents first and then calls Start, after which the mesh is built and destinations are
 * accepted. An agent has a position of its own, NextPosition, which normally carries its object
 * along; several tests part the two and join them again. The last test covers a destination that
 * is not a number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "NavTestScene.h"
#include "engine/core/NonFinite.h"
#include "support/CaseName.h"

namespace pinfall::test {
namespace {

// A 20 x 20 floor with a wall across the middle that leaves gaps at both ends.
class WalledFloor : public ::testing::Test {
  protected:
    // The floor reaches 10 units from the origin each way and the wall covers x -0.5 to 0.5 and z
    // -6 to 6, leaving 4 units free at each end. Start is left to the tests, which add their
    // agents first.
    void SetUp() override {
        world.Floor({0, 0, 0}, 20, 20);
        world.Box(0, 0, 1, 12, "wall");
    }
    NavTestScene world;
};

TEST_F(WalledFloor, AgentWalksAroundTheWallFacingWhereItGoesAndArrives) {
    NavAgent& agent = world.Agent({-5, 0, 0});
    world.Start();
    ASSERT_TRUE(world.nav.IsBuilt());
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    EXPECT_LT(Distance(agent.Destination(), {5, 0, 0}), 0.01f);

    Transform& body = agent.GetTransform();
    float walked = 0.0f;
    bool facedItsWay = true;
    Vec3 last = body.Position();
    // At most 20 seconds at 60 frames a second; the loop ends early on arrival.
    for (int frame = 0; frame < 20 * 60; ++frame) {
        world.Step();
        const Vec3 now = body.Position();
        const Vec3 step = now - last;
        walked += step.Length();
        // Through the wall's carved footprint (body radius included) nobody passes.
        EXPECT_FALSE(std::fabs(now.x) < 0.9f && std::fabs(now.z) < 6.4f) << "at frame " << frame;
        // Facing is judged only after the first second and above 3 units a second, because the
        // direction of a tiny step says little about where the agent is heading.
        if (step.Length() > 3.0f / 60.0f && frame > 60) {
            // With x first and z second the angle is 0 along +z and 90 along +x, the same measure
            // as yaw.
            const float heading = Atan2Deg(step.x, step.z);
            const float yaw = body.EulerAngles().y;
            // The remainder brings the difference into -180 to 180, so a heading of -170 and a yaw
            // of 185 are 5 degrees apart, not 355.
            const float off = std::fabs(std::remainder(heading - yaw, 360.0f));
            facedItsWay = facedItsWay && off < 30.0f;
        }
        last = now;
        if (Distance(now, agent.Destination()) < 0.1f) {
            break;
        }
    }
    EXPECT_LT(Distance(body.Position(), {5, 0, 0}), 0.1f);
    // With half a unit of body radius the wall's corners lie at x ±1 and z ±6.5, so the shortest
    // way is about 7.6 + 2 + 7.6 = 17 units against 10 straight across.
    EXPECT_GT(walked, 10.0f + 2.0f);  // the way round is well longer than the straight line
    EXPECT_TRUE(facedItsWay);
    EXPECT_FLOAT_EQ(body.EulerAngles().x, 0.0f);
    EXPECT_FLOAT_EQ(body.EulerAngles().z, 0.0f);

    std::vector<Vec3> corners;
    ASSERT_TRUE(world.nav.FindPath({-5, 0, 0}, {5, 0, 0}, corners));
    // A straight path would hold just its start and its end; a further corner shows that it bends
    // round the wall.
    EXPECT_GT(corners.size(), 2u);
}

TEST_F(WalledFloor, StoppedAgentStaysUntilTheFlagIsCleared) {
    NavAgent& agent = world.Agent({-5, 0, 4});
    world.Start();
    agent.SetStopped(true);
    ASSERT_TRUE(agent.SetDestination({-5, 0, -4}));
    // One frame passes before the position is noted, so any settling onto the mesh is not counted
    // as walking.
    world.Step();
    const Vec3 start = agent.GetTransform().Position();
    world.RunSeconds(2.0);
    EXPECT_EQ(agent.GetTransform().Position(), start);
    EXPECT_EQ(agent.Velocity(), Vec3{});

    // No new destination is given: the one set while the agent was stopped is still there to be
    // walked to.
    agent.SetStopped(false);
    EXPECT_TRUE(world.WalkUntilArrived(agent, 0.1f, 10.0));
}

TEST_F(WalledFloor, UpdatePositionOffLeavesTheObjectWhileTheAgentWalksOn) {
    NavAgent& agent = world.Agent({-5, 0, 4});
    world.Start();
    agent.SetUpdatePosition(false);
    ASSERT_TRUE(agent.SetDestination({-5, 0, -4}));
    const Vec3 held = agent.GetTransform().Position();
    world.RunSeconds(1.0);
    EXPECT_EQ(agent.GetTransform().Position(), held);
    // The agent has walked over a unit on its own while the object stood still. Handing the object
    // back in this state would make it jump, which is why the agent is first set back to it.
    EXPECT_GT(Distance(agent.NextPosition(), held), 1.0f);

    // Placed back on its object and handed the object again, it walks it to the end.
    agent.SetNextPosition(held);
    EXPECT_LT(Distance(agent.NextPosition(), held), 0.01f);
    agent.SetUpdatePosition(true);
    world.Step();
    EXPECT_LT(Distance(agent.GetTransform().Position(), held), 0.2f);
    EXPECT_TRUE(world.WalkUntilArrived(agent, 0.1f, 10.0));
}

TEST_F(WalledFloor, AgentOutOfActionLeavesTheCrowdAndComesBackAtItsObject) {
    NavAgent& agent = world.Agent({-5, 0, 4});
    world.Start();
    EXPECT_EQ(world.nav.AgentCount(), 1);
    ASSERT_TRUE(agent.SetDestination({-5, 0, -4}));

    agent.SetEnabled(false);
    // Out of the crowd the destination reads as a point over a million units from the object, so a
    // check for having arrived by distance cannot pass by accident.
    EXPECT_EQ(agent.Destination(), NavAgent::kNowhere);
    EXPECT_GT(Distance(agent.GetTransform().Position(), agent.Destination()), 1e6f);
    EXPECT_FALSE(agent.SetDestination({-5, 0, 0}));
    EXPECT_EQ(world.nav.AgentCount(), 0);
    // Nothing steers the object now, so a position set by code stays exactly as given.
    agent.GetTransform().SetPosition({-7, 0, 2});
    world.RunSeconds(0.5);
    EXPECT_EQ(agent.GetTransform().Position(), (Vec3{-7, 0, 2}));

    agent.SetEnabled(true);
    EXPECT_EQ(world.nav.AgentCount(), 1);
    EXPECT_LT(Distance(agent.NextPosition(), {-7, 0, 2}), 0.01f);
    // The destination from before is forgotten. The agent's goal is the place where it came back,
    // so it is still standing there a second later.
    EXPECT_LT(Distance(agent.Destination(), {-7, 0, 2}), 0.01f);
    world.RunSeconds(1.0);
    EXPECT_LT(Distance(agent.GetTransform().Position(), {-7, 0, 2}), 0.01f);

    // The same for its object being switched off and on.
    agent.GetObject().SetActive(false);
    EXPECT_EQ(world.nav.AgentCount(), 0);
    EXPECT_EQ(agent.Destination(), NavAgent::kNowhere);
    agent.GetTransform().SetPosition({-3, 0, -2});
    agent.GetObject().SetActive(true);
    EXPECT_LT(Distance(agent.NextPosition(), {-3, 0, -2}), 0.01f);

    // The object was switched on again above, so it is its destruction that must take the agent
    // out of the crowd.
    world.scene.Destroy(agent.GetObject());
    world.Step();
    EXPECT_EQ(world.nav.AgentCount(), 0);
}

struct PushCase {
    const char* what;
    Vec3 start;
    Vec3 direction;
    float limitX;  // the object's x never goes beyond this
};

// GoogleTest finds this by argument lookup and prints the case's label instead of the raw bytes of
// the struct.
void PrintTo(const PushCase& c, std::ostream* out) {
    *out << c.what;
}

class CodeMovedAgent : public ::testing::TestWithParam<PushCase> {};

// A figure dragged into a wall by code each frame slides along it and stays on the mesh.
TEST_P(CodeMovedAgent, NeverLeavesTheMeshWhenPushedIntoAWall) {
    const PushCase c = GetParam();
    NavTestScene world;
    world.Floor({0, 0, 0}, 20, 20);
    world.Box(0, 0, 1, 12, "wall");
    NavAgent& agent = world.Agent(c.start);
    world.Start();
    // Stopped, the agent adds no walking of its own, so whatever movement is seen comes from the
    // push.
    agent.SetStopped(true);
    Transform& body = agent.GetTransform();
    // 8 units a second at 60 frames a second, whatever the length of the direction in the case.
    const Vec3 push = c.direction.Normalized() * (8.0f / 60.0f);
    for (int frame = 0; frame < 150; ++frame) {
        // The push may carry the object past the edge of the mesh. Step must bring it back, so the
        // position is read only after Step.
        body.SetPosition(body.Position() + push);
        agent.SetDestination(body.Position());
        world.Step();
        const Vec3 at = body.Position();
        // The search is tight sideways and loose in height, so a body beside the mesh finds
        // nothing, while a small difference in height does not matter.
        const std::optional<Vec3> onMesh = world.nav.ClosestPoint(at, {0.05f, 1.0f, 0.05f});
        ASSERT_TRUE(onMesh.has_value()) << c.what << ": off the mesh at frame " << frame;
        ASSERT_LT(Distance(*onMesh, at), 0.01f) << c.what << " at frame " << frame;
        ASSERT_LE(at.x, c.limitX + 0.01f) << c.what << ": through the wall at frame " << frame;
    }
    // It slid along the wall rather than sticking where it met it.
    EXPECT_GT(body.Position().z, c.start.z + 1.0f) << c.what;
    // The 150 pushes add up to 20 units, far more than the 4 or 4.5 to the limit, so the body must
    // end up still pressed against it.
    EXPECT_NEAR(body.Position().x, c.limitX, 0.15f) << c.what;
}

// The limits are where the body's centre stops: the wall's face at -0.5 less a radius of 0.5 gives
// -1, and the floor's edge at 10 less the same radius gives 9.5.
INSTANTIATE_TEST_SUITE_P(
    Walls, CodeMovedAgent,
    ::testing::Values(PushCase{"obstacle", {-5, 0, -3}, {1, 0, 0.1f}, -0.5f - 0.5f},
                      PushCase{"floor edge", {5, 0, 0}, {1, 0, 0.35f}, 10.0f - 0.5f}),
    CaseName());

TEST_F(WalledFloor, CodeMovedAgentIsAvoidedByWalkers) {
    // The figure stands in the gap beyond the wall's end, right on the walker's straight line
    // along z 8, so the walker has to swerve to get past.
    NavAgent& figure = world.Agent({3, 0, 8}, "figure");
    figure.SetAvoidancePriority(0);
    NavAgent& walker = world.Agent({-6, 0, 8}, "walker");
    world.Start();
    figure.SetStopped(true);
    ASSERT_TRUE(walker.SetDestination({6, 0, 8}));
    // Starts above any distance possible on this floor, whose diagonal is about 28, so the first
    // frame replaces it.
    float closest = 100.0f;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        world.Step();
        closest = std::min(
            closest, Distance(figure.GetTransform().Position(), walker.GetTransform().Position()));
    }
    EXPECT_EQ(figure.GetTransform().Position().x, 3.0f);  // nobody shoves the figure
    EXPECT_GT(closest, 0.8f);
    EXPECT_LT(Distance(walker.GetTransform().Position(), {6, 0, 8}), 0.1f);
}

}  // namespace
}  // namespace pinfall::test

namespace pinfall::test {
namespace {

// A destination no float can be is refused where it first appears: checked builds stop
// there naming the figure; release builds keep the agent's last destination and count it.
TEST_F(WalledFloor, ANaNDestinationIsRefusedAndTheAgentKeepsItsWay) {
    NavAgent& agent = world.Agent({-5, 0, 0});
    // The name is set because the message expected in checked builds quotes it.
    agent.GetObject().SetName("Walker");
    world.Start();
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    const Vec3 nan{std::nanf(""), 0, 0};
    // The death check runs the call in a separate process, so this process never makes it, and the
    // checks below apply only to builds that carry on.
    if constexpr (NonFinite::kStops) {
        EXPECT_DEATH_IF_SUPPORTED(
            agent.SetDestination(nan),
            "a NaN or infinite navigation destination was given to the object 'Walker'");
        return;
    }
    EXPECT_FALSE(agent.SetDestination(nan));
    EXPECT_EQ(world.scene.NonFiniteCount(), 1u);
    EXPECT_LT(Distance(agent.Destination(), {5, 0, 0}), 0.01f);
}

}  // namespace
}  // namespace pinfall::test
