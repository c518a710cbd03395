#include <gtest/gtest.h>

#include <vector>

#include "NavTestScene.h"

namespace pinfall::test {
namespace {

// A floor cut in two by a wall from side to side: nothing walks from west to east.
class DividedFloor : public ::testing::Test {
  protected:
    void SetUp() override {
        world.Floor({0, 0, 0}, 20, 20);
        wall = &world.Box(0, 0, 1, 22, "wall");
    }
    NavTestScene world;
    Object* wall = nullptr;
    std::vector<Vec3> corners;
};

TEST_F(DividedFloor, RemovingTheObstacleOpensAPath) {
    NavAgent& agent = world.Agent({-5, 0, 0});
    world.Start();
    ASSERT_FALSE(world.nav.FindPath({-5, 0, 0}, {5, 0, 0}, corners));
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    world.RunSeconds(3.0);
    EXPECT_LT(agent.GetTransform().Position().x, -0.5f);  // stuck on its own side

    world.scene.Destroy(*wall);
    world.Step();
    world.SettleMesh();
    EXPECT_TRUE(world.nav.IsUpToDate());
    EXPECT_TRUE(world.nav.FindPath({-5, 0, 0}, {5, 0, 0}, corners));
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    EXPECT_TRUE(world.WalkUntilArrived(agent, 0.1f, 10.0));
}

// Figures ask for the same destination frame after frame; once the mesh changes, the same
// ask lands on the new mesh.
TEST_F(DividedFloor, TheSameDestinationAskedAgainAfterTheMeshChangesLandsOnTheNewMesh) {
    NavAgent& agent = world.Agent({-5, 0, 0});
    world.Start();
    const Vec3 inWall{0.0f, 0.0f, 3.0f};
    ASSERT_TRUE(agent.SetDestination(inWall));
    world.Step();
    ASSERT_TRUE(agent.SetDestination(inWall));
    EXPECT_GT(Distance(agent.Destination(), inWall), 0.4f);  // beside the wall

    world.scene.Destroy(*wall);
    world.Step();
    world.SettleMesh();
    ASSERT_TRUE(agent.SetDestination(inWall));
    EXPECT_LT(Distance(agent.Destination(), inWall), 0.05f);
    EXPECT_TRUE(world.WalkUntilArrived(agent, 0.1f, 10.0));
}

TEST_F(DividedFloor, DeactivatingTheObstacleOpensAndActivatingClosesAgain) {
    world.Start();
    wall->SetActive(false);
    world.SettleMesh();
    EXPECT_TRUE(world.nav.FindPath({-5, 0, 0}, {5, 0, 0}, corners));
    wall->SetActive(true);
    world.SettleMesh();
    EXPECT_FALSE(world.nav.FindPath({-5, 0, 0}, {5, 0, 0}, corners));
}

TEST_F(DividedFloor, MovingTheObstacleMovesTheHole) {
    world.Start();
    wall->GetTransform().SetPosition({0, 1, 15});  // slid off the floor's far side
    world.Step();
    world.SettleMesh();
    EXPECT_TRUE(world.nav.FindPath({-5, 0, 0}, {5, 0, 0}, corners));
}

TEST(NavMeshChange, ActivatedAreaBecomesWalkable) {
    NavTestScene world;
    world.Floor({0, 0, 0}, 10, 10, "hall");
    Object& annex = world.Floor({12, 0, 0}, 14, 10, "annex");
    Object& crate = world.Box(14, 0, 2, 2, "crate");
    crate.GetTransform().SetParent(&annex.GetTransform(), true);
    annex.SetActive(false);
    NavAgent& agent = world.Agent({-2, 0, 0});
    world.Start();
    std::vector<Vec3> corners;
    EXPECT_FALSE(world.nav.FindPath({-2, 0, 0}, {16, 0, 0}, corners));
    EXPECT_FALSE(agent.SetDestination({16, 0, 0}));

    annex.SetActive(true);
    world.Step();
    world.SettleMesh();
    ASSERT_TRUE(world.nav.FindPath({-2, 0, 0}, {16, 0, 0}, corners));
    // The crate inside the opened area is carved too.
    const std::optional<Vec3> inCrate = world.nav.ClosestPoint({14, 0, 0}, {0.3f, 1, 0.3f});
    EXPECT_FALSE(inCrate.has_value());
    ASSERT_TRUE(agent.SetDestination({16, 0, 0}));
    EXPECT_TRUE(world.WalkUntilArrived(agent, 0.1f, 15.0));
}

}  // namespace
}  // namespace pinfall::test

namespace pinfall::test {
namespace {

// The player's figure is a stopped agent moved by code. When the tile it stands on is rebuilt
// (an obstacle nearby goes, as when an area is bought), it must still move afterwards.
TEST_F(DividedFloor, ACodeMovedFigureStillWalksAfterItsTileIsRebuilt) {
    NavAgent& agent = world.Agent({-2, 0, 0});
    world.Start();
    agent.SetStopped(true);
    world.Step(5);
    world.scene.Destroy(*wall);
    world.Step();
    world.SettleMesh();
    Transform& body = agent.GetTransform();
    const Vec3 push{-8.0f / 60.0f, 0.0f, 0.0f};
    for (int frame = 0; frame < 60; ++frame) {
        body.SetPosition(body.Position() + push);
        agent.SetDestination(body.Position());
        world.Step();
    }
    EXPECT_LT(body.Position().x, -8.0f) << "one second of walking west at 8 units a second";
}

}  // namespace
}  // namespace pinfall::test
