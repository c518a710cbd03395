// A body that slips through every floor is stopped at the level's kill height, or at the
// world's own below its lowest floor; one that leaves the level sideways is stopped too.
#include <gtest/gtest.h>

#include <optional>

#include "PhysicsFixture.h"
#include "platform/physics/KillHeight.h"

namespace pinfall::test {
namespace {

TEST(KillHeightTest, ABodyBelowTheKillHeightStopsThereKinematicAndIsCounted) {
    PhysicsTestWorld world;
    world.scene.CreateObject("level").AddComponent<KillHeight>();  // the default, -10
    world.AddFloor();
    Rigidbody& resting = world.AddPin(0.0f, 0.0f);
    Rigidbody& falling = world.AddPin(5.0f, 0.0f);  // beside the floor: nothing under it
    world.Start();
    world.RunSeconds(3.0);

    EXPECT_TRUE(falling.IsKinematic());
    EXPECT_EQ(world.physics.KilledBodyCount(), 1u);
    const float stoppedAt = falling.GetTransform().Position().y;
    EXPECT_LT(stoppedAt, -10.0f);
    EXPECT_GT(stoppedAt, -11.0f);  // stopped within a frame's fall of the height
    world.RunSeconds(1.0);
    EXPECT_EQ(falling.GetTransform().Position().y, stoppedAt);
    EXPECT_FALSE(resting.IsKinematic());

    // Its owner can put it back: a reset makes it move again from where it is placed.
    falling.GetTransform().SetPosition({0.0f, kPinHeight * 0.5f, 2.0f});
    falling.SetKinematic(false);
    world.RunSeconds(1.0);
    EXPECT_NEAR(falling.GetTransform().Position().y, kPinHeight * 0.5f, 0.02f);
    EXPECT_EQ(world.physics.KilledBodyCount(), 1u);
}

// Without a KillHeight the world stops bodies 10 below the lowest fixed collider it holds
// when play starts (the floor's bottom here is at -0.2), so nothing falls for ever.
TEST(KillHeightTest, WithoutOneTheWorldStopsBodiesBelowItsLowestFloor) {
    PhysicsTestWorld world;
    world.AddFloor();
    world.AddBox("deeper ledge", {20.0f, -3.0f, 0.0f}, {1.0f, 2.0f, 1.0f});  // bottom -4
    Rigidbody& falling = world.AddPin(5.0f, 0.0f);
    world.Start();
    world.RunSeconds(4.0);
    ASSERT_EQ(world.physics.KillHeightInForce(), std::optional<float>(-14.0f));
    EXPECT_TRUE(falling.IsKinematic());
    EXPECT_EQ(world.physics.KilledBodyCount(), 1u);
    EXPECT_LT(falling.GetTransform().Position().y, -14.0f);
    EXPECT_GT(falling.GetTransform().Position().y, -15.0f);

    // The height was measured once: a floor placed lower later does not move it.
    world.AddBox("late pit", {-20.0f, -50.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    world.RunSeconds(0.5);
    EXPECT_EQ(world.physics.KillHeightInForce(), std::optional<float>(-14.0f));
}

// A body that leaves the level sideways (no gravity, fast) is stopped far out, within the
// positions a level or a dump may hold, with a kill height or without one.
TEST(KillHeightTest, ABodyFlyingOutOfTheLevelIsStoppedWithinReach) {
    for (const bool withKillHeight : {false, true}) {
        PhysicsTestWorld world;
        if (withKillHeight) {
            world.scene.CreateObject("level").AddComponent<KillHeight>();
        }
        world.AddFloor();
        Rigidbody& flying = world.AddPin(0.0f, 0.0f);
        flying.GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
        flying.SetUseGravity(false);
        flying.SetDrag(0.0f);
        world.Start();
        flying.SetVelocity({900.0f, 0.0f, 0.0f});
        world.RunSeconds(12.0);
        const float x = flying.GetTransform().Position().x;
        EXPECT_TRUE(flying.IsKinematic()) << "kill height " << withKillHeight << ", x " << x;
        EXPECT_GT(x, PhysicsWorld::kLevelReach);
        EXPECT_LT(x, PhysicsWorld::kLevelReach + 100.0f);
    }
}

}  // namespace
}  // namespace pinfall::test
