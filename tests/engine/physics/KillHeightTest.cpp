// A body that slips through every floor is stopped at the level's kill height.
#include <gtest/gtest.h>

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

TEST(KillHeightTest, WithoutOneABodyFallsOn) {
    PhysicsTestWorld world;
    Rigidbody& falling = world.AddPin(5.0f, 0.0f);
    world.Start();
    world.RunSeconds(3.0);
    EXPECT_FALSE(falling.IsKinematic());
    EXPECT_LT(falling.GetTransform().Position().y, -30.0f);
    EXPECT_EQ(world.physics.KilledBodyCount(), 0u);
}

}  // namespace
}  // namespace pinfall::test
