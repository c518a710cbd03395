#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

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

}  // namespace
}  // namespace pinfall::test
