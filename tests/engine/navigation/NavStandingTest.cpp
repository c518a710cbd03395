#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "NavTestScene.h"
#include "support/CaseName.h"

namespace pinfall::test {
namespace {

struct PassingCase {
    int walkerPriority;
    int standerPriority;
    bool standerGivesWay;
};

void PrintTo(const PassingCase& c, std::ostream* out) {
    *out << "walker " << c.walkerPriority << ", stander " << c.standerPriority;
}

class PassingAStander : public ::testing::TestWithParam<PassingCase> {};

// Two figures stand a while on their spots; then one is sent across the other's spot. The
// less important of the two makes room, without the two running into each other: a walker
// steers round a more important figure standing in its way, a figure standing in the way of
// a more important walker steps aside. Both end where they should be.
TEST_P(PassingAStander, TheLessImportantMakesRoomAndBothEndOnTheirSpots) {
    const PassingCase c = GetParam();
    NavTestScene world;
    world.Floor({0, 0, 0}, 24, 8);
    NavAgent& walker = world.Agent({-8, 0, 0}, "walker");
    NavAgent& stander = world.Agent({0, 0, 0}, "stander");
    walker.SetAvoidancePriority(c.walkerPriority);
    stander.SetAvoidancePriority(c.standerPriority);
    world.Start();
    ASSERT_TRUE(walker.SetDestination({-8, 0, 0}));
    ASSERT_TRUE(stander.SetDestination({0, 0, 0}));
    world.RunSeconds(3.0);

    ASSERT_TRUE(walker.SetDestination({8, 0, 0}));
    float closest = 1e9f;
    float walkerSwerve = 0.0f;
    float standerSwerve = 0.0f;
    for (int frame = 0; frame < 12 * 60; ++frame) {
        world.Step();
        const Vec3 w = walker.GetTransform().Position();
        const Vec3 s = stander.GetTransform().Position();
        closest = std::min(closest, Distance(w, s));
        walkerSwerve = std::max(walkerSwerve, std::fabs(w.z));
        standerSwerve = std::max(standerSwerve, Distance(s, {0, 0, 0}));
    }
    // Bodies of radius 0.5: a figure giving way keeps clear, one pushed through does not.
    EXPECT_GT(closest, 0.8f);
    if (c.standerGivesWay) {
        EXPECT_GT(standerSwerve, 0.4f);
        EXPECT_LT(walkerSwerve, standerSwerve);
    } else {
        EXPECT_GT(walkerSwerve, 0.4f);
        EXPECT_LT(standerSwerve, 0.2f);
    }
    EXPECT_LT(Distance(walker.GetTransform().Position(), walker.Destination()), 0.1f);
    EXPECT_LT(Distance(stander.GetTransform().Position(), stander.Destination()), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Priorities, PassingAStander,
                         ::testing::Values(PassingCase{10, 0, false}, PassingCase{0, 10, true}),
                         CaseName());

}  // namespace
}  // namespace pinfall::test
