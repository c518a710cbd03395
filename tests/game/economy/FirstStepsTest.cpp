#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/economy/FirstSteps.h"
#include "game/economy/UnlockZone.h"
#include "game/lane/Track.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// The shipped alley's first minute, with the help arrow's targets as the guidance gives
// them: the ball shelf, lane 1's rack, the zone that opens lane 2, then the zone's own.
class FirstStepsTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(world.loaded) << world.Problems(); }
    void Begin() {
        world.Start();
        world.Step();
        steps = world.scene.FindFirst<FirstSteps>();
        ASSERT_NE(steps, nullptr);
        lane = &world.Get<Track>("Lane 1");
        zone = &world.Get<UnlockZone>("Zone lane 2");
    }
    Transform* Target() const { return world.ThePlayer().ArrowTarget(); }
    Transform& Shelf() const { return world.Named("Ball shelf").GetTransform(); }
    static Vec3 Floor(Vec3 at) { return {at.x, 0.0f, at.z}; }
    // Round the lane's queue to the front of the shelf.
    std::vector<Vec3> ToShelf() const {
        return {{0.0f, 0, 3.2f}, Floor(Shelf().Position()) + Vec3{0, 0, 0.9f}};
    }
    std::string Where() const {
        const Vec3 at = world.PlayerTransform().Position();
        return "the player stands at (" + std::to_string(at.x) + ", " + std::to_string(at.z) + ")";
    }

    // Beside the staffed till, over five units from the shelf.
    static constexpr Vec3 kAway{4.5f, 0.0f, 1.0f};

    GameTestScene world{ReadFixture("../../assets/scenes/alley.json"), true};
    FirstSteps* steps = nullptr;
    Track* lane = nullptr;
    UnlockZone* zone = nullptr;
};

TEST_F(FirstStepsTest, TheArrowLeadsFromTheShelfToTheRackToTheFirstZoneAndHandsOver) {
    // Started beyond the arrow's five units from the shelf, so that it shows.
    world.PlayerTransform().SetPosition(kAway);
    Begin();
    EXPECT_EQ(steps->CurrentStep(), FirstSteps::Step::Shelf);
    EXPECT_EQ(Target(), &Shelf()) << "from the first frame";
    EXPECT_TRUE(world.Named("Help arrow").ActiveSelf());

    ASSERT_TRUE(world.WalkThrough(ToShelf(), 4.0, 0.4f)) << Where();
    world.RunSeconds(0.5);
    ASSERT_GT(world.ThePlayer().CarriedCount(), 0u);
    EXPECT_EQ(steps->CurrentStep(), FirstSteps::Step::Rack);
    EXPECT_EQ(Target(), lane->RackTransform());

    ASSERT_TRUE(world.WalkThrough({Floor(lane->GoToBall())}, 3.0, 0.4f)) << Where();
    world.RunSeconds(2.0);
    ASSERT_GT(lane->BallCount(), 0);
    EXPECT_EQ(steps->CurrentStep(), FirstSteps::Step::Zone);
    EXPECT_EQ(Target(), &zone->GetTransform());

    world.ThePlayer().AddCash(40.0f);
    const Vec3 pad = Floor(zone->GetTransform().Position());
    ASSERT_TRUE(world.WalkThrough({pad}, 4.0));
    world.RunSeconds(3.0);
    EXPECT_EQ(steps->CurrentStep(), FirstSteps::Step::Done);
    EXPECT_EQ(Target(), &world.Named("Zone cafe").GetTransform())
        << "the bought zone points at the next one, and the guidance leaves it so";
}

TEST_F(FirstStepsTest, AStepDoneBeforeItsTurnIsPassedOver) {
    // The player starts away from the shelf, and a ball reaches the rack before any is
    // carried: once the hands hold something, the arrow goes straight to the zone.
    world.PlayerTransform().SetPosition(kAway);
    Begin();
    EXPECT_EQ(steps->CurrentStep(), FirstSteps::Step::Shelf);
    lane->AddBall(world.MakeItem("Ball", lane->GoTopUpBall()));
    world.RunSeconds(1.0);
    EXPECT_EQ(steps->CurrentStep(), FirstSteps::Step::Shelf) << "nothing carried yet";

    ASSERT_TRUE(world.WalkThrough(ToShelf(), 4.0, 0.4f)) << Where();
    world.RunSeconds(0.5);
    ASSERT_GT(world.ThePlayer().CarriedCount(), 0u);
    EXPECT_EQ(steps->CurrentStep(), FirstSteps::Step::Zone);
    EXPECT_EQ(Target(), &zone->GetTransform());
}

}  // namespace
}  // namespace pinfall::test
