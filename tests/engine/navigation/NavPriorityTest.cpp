#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "NavTestScene.h"
#include "support/CaseName.h"

namespace pinfall::test {
namespace {

struct PriorityCase {
    int westPriority;
    int eastPriority;
    bool westGivesWay;
};

void PrintTo(const PriorityCase& c, std::ostream* out) {
    *out << "west " << c.westPriority << ", east " << c.eastPriority;
}

class CorridorPriority : public ::testing::TestWithParam<PriorityCase> {};

// Two figures meet head-on in a corridor just wide enough to pass: the less important one
// steps aside and the more important one keeps to its line, whichever side it comes from.
TEST_P(CorridorPriority, LessImportantAgentGivesWay) {
    const PriorityCase c = GetParam();
    NavTestScene world;
    world.Floor({0, 0, 0}, 24, 4);
    NavAgent& west = world.Agent({-9, 0, 0}, "west");
    NavAgent& east = world.Agent({9, 0, 0}, "east");
    west.SetAvoidancePriority(c.westPriority);
    east.SetAvoidancePriority(c.eastPriority);
    world.Start();
    ASSERT_TRUE(west.SetDestination({9, 0, 0}));
    ASSERT_TRUE(east.SetDestination({-9, 0, 0}));

    float westSwerve = 0.0f;
    float eastSwerve = 0.0f;
    for (int frame = 0; frame < 15 * 60; ++frame) {
        world.Step();
        westSwerve = std::max(westSwerve, std::fabs(west.GetTransform().Position().z));
        eastSwerve = std::max(eastSwerve, std::fabs(east.GetTransform().Position().z));
    }
    NavAgent& yielder = c.westGivesWay ? west : east;
    NavAgent& leader = c.westGivesWay ? east : west;
    const float yielderSwerve = c.westGivesWay ? westSwerve : eastSwerve;
    const float leaderSwerve = c.westGivesWay ? eastSwerve : westSwerve;
    EXPECT_LT(leaderSwerve, 0.35f);
    EXPECT_GT(yielderSwerve, 0.7f);
    EXPECT_LT(Distance(leader.GetTransform().Position(), leader.Destination()), 0.1f);
    EXPECT_LT(Distance(yielder.GetTransform().Position(), yielder.Destination()), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Priorities, CorridorPriority,
                         ::testing::Values(PriorityCase{10, 0, true}, PriorityCase{0, 10, false},
                                           PriorityCase{7, 6, true}, PriorityCase{6, 7, false}),
                         CaseName());

// Two equally important figures bound for one spot (customers paying at one till): the one
// made first leads and gets there; were both to give way they would circle it for good.
TEST(EqualPriority, TheOlderAgentReachesASharedSpot) {
    NavTestScene world;
    world.Floor({0, 0, 0}, 24, 24);
    world.Box(0, 0, 1.5f, 0.6f, "till");
    NavAgent& older = world.Agent({-0.8f, 0, 4}, "older");
    NavAgent& younger = world.Agent({0.8f, 0, 4.3f}, "younger");
    for (NavAgent* agent : {&older, &younger}) {
        agent->SetAvoidancePriority(11);
        agent->SetRadius(0.3f);
    }
    world.Start();
    world.SettleMesh();
    const Vec3 spot{0, 0, 0.9f};
    ASSERT_TRUE(older.SetDestination(spot));
    ASSERT_TRUE(younger.SetDestination(spot));
    float closest = 1e9f;
    for (int frame = 0; frame < 10 * 60; ++frame) {
        world.Step();
        closest = std::min(closest, Distance(older.GetTransform().Position(), spot));
    }
    EXPECT_LT(closest, 0.2f);
}

// A dozen equally important figures bound for one spot at a till, each leaving for the door
// once it stands within 0.1 of the spot, as paying customers do. However tightly they crowd
// round it, every one of them gets there: one that gains no ground passes through the rest.
TEST(EqualPriority, ACrowdBoundForOneSpotAllGetThere) {
    constexpr int kCrowd = 12;
    NavTestScene world;
    world.Floor({0, 0, 0}, 24, 24);
    world.Box(0, 0, 1.5f, 0.6f, "till");
    std::vector<NavAgent*> crowd;
    for (int i = 0; i < kCrowd; ++i) {
        const float angle = 3.1415927f * static_cast<float>(i) / (kCrowd - 1);
        NavAgent& agent = world.Agent({5.0f * std::cos(angle), 0, 1.0f + 5.0f * std::sin(angle)},
                                      "customer " + std::to_string(i));
        agent.SetAvoidancePriority(11);
        agent.SetRadius(0.3f);
        crowd.push_back(&agent);
    }
    world.Start();
    world.SettleMesh();
    const Vec3 spot{0, 0, 0.9f};
    const Vec3 door{0, 0, 11};
    for (NavAgent* agent : crowd) {
        ASSERT_TRUE(agent->SetDestination(spot));
    }
    std::vector<bool> left(kCrowd, false);
    int paid = 0;
    const auto allPaid = [&] {
        for (std::size_t i = 0; i < crowd.size(); ++i) {
            NavAgent& agent = *crowd[i];
            if (!left[i] && Distance(agent.GetTransform().Position(), agent.Destination()) < 0.1f) {
                left[i] = agent.SetDestination(door);
                paid += left[i] ? 1 : 0;
            }
        }
        return paid == kCrowd;
    };
    EXPECT_TRUE(world.StepUntil(allPaid, 60 * 60)) << paid << " of " << kCrowd << " paid";
}

// A figure meets a less important one head on in a passage one figure wide, with nowhere to
// step aside: after a moment's pushing they pass through each other and both get where they
// were going.
TEST(CorridorPriority, FiguresMeetingWhereNoneCanStepAsideStillPass) {
    NavTestScene world;
    // Walls keep half a unit clear: a passage 0.5 wide, where two figures of radius 0.3 cannot
    // pass side by side.
    world.Floor({0, 0, 0}, 24, 1.5f);
    NavAgent& west = world.Agent({-9, 0, 0}, "west");
    NavAgent& east = world.Agent({9, 0, 0}, "east");
    west.SetAvoidancePriority(6);
    east.SetAvoidancePriority(9);
    for (NavAgent* agent : {&west, &east}) {
        agent->SetRadius(0.3f);
    }
    world.Start();
    ASSERT_TRUE(west.SetDestination({9, 0, 0}));
    ASSERT_TRUE(east.SetDestination({-9, 0, 0}));
    EXPECT_TRUE(world.StepUntil(
        [&] {
            return Distance(west.GetTransform().Position(), west.Destination()) < 0.1f &&
                   Distance(east.GetTransform().Position(), east.Destination()) < 0.1f;
        },
        30 * 60));
}

}  // namespace
}  // namespace pinfall::test
