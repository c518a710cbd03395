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

}  // namespace
}  // namespace pinfall::test
