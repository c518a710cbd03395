// The throw as the game plays it: a heavy ball into a rack of pins, the kinematic freeze
// of the pins between plays, the reset, and no tunnelling at full speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "PhysicsFixture.h"

namespace pinfall::test {
namespace {

// Tracks which pins have ever moved faster than the lane's counting threshold.
struct MovedPins {
    explicit MovedPins(const std::vector<Rigidbody*>& watched)
        : pins(watched), moved(watched.size()) {}
    void Sample() {
        for (std::size_t i = 0; i < pins.size(); ++i) {
            moved[i] = moved[i] || pins[i]->Velocity().Length() > 0.5f;
        }
    }
    int Count() const { return static_cast<int>(std::count(moved.begin(), moved.end(), true)); }
    const std::vector<Rigidbody*>& pins;
    std::vector<bool> moved;
};

TEST(BowlingTest, StrikeKnocksSeveralPinsAndEveryHitPinExceedsTheCountingSpeed) {
    PhysicsTestWorld world;
    world.AddFloor();
    std::vector<Rigidbody*> pins = world.AddRack(0.0f);
    SphereCollider& ball = world.AddBallCollider({0.0f, kBallRadius, -4.0f});
    world.Start();
    world.Step(30);  // the rack settles and falls asleep
    for (Rigidbody* pin : pins) {
        EXPECT_LT(TiltDegrees(*pin), 1.0f);
        EXPECT_LE(pin->Velocity().Length(), 0.5f);
    }

    Rigidbody& body = world.Throw(ball, {0.0f, 0.0f, 19.0f});
    EXPECT_FLOAT_EQ(body.Velocity().z, 19.0f);  // a velocity change ignores the mass
    MovedPins moved(pins);
    for (int frame = 0; frame < 180; ++frame) {
        world.Step();
        moved.Sample();
    }
    int down = 0;
    for (Rigidbody* pin : pins) {
        down += TiltDegrees(*pin) > 45.0f ? 1 : 0;
    }
    EXPECT_GE(moved.Count(), 6);
    EXPECT_GE(down, 4);
    // The ball carries on down the lane past the rack.
    EXPECT_GT(ball.GetTransform().Position().z, 1.0f);
}

TEST(BowlingTest, KinematicPinHoldsUntilItsFlagIsCleared) {
    PhysicsTestWorld world;
    world.AddFloor();
    Rigidbody& pin = world.AddPin(0.0f, 0.0f, /*kinematic=*/true);
    // Another frozen pin hanging in the air: it neither falls nor drifts while kinematic.
    Rigidbody& hanging = world.AddPin(0.5f, 0.0f, true);
    hanging.GetTransform().SetPosition({0.5f, 1.0f, 0.0f});
    SphereCollider& ball = world.AddBallCollider({0.0f, kBallRadius, -2.0f});
    world.Start();
    const Vec3 rest = pin.GetTransform().Position();
    const Quat restRotation = pin.GetTransform().Rotation();

    world.Throw(ball, {0.0f, 0.0f, 19.0f});
    for (int frame = 0; frame < 60; ++frame) {
        world.Step();
        ASSERT_EQ(pin.GetTransform().Position(), rest);
        ASSERT_EQ(pin.GetTransform().Rotation(), restRotation);
        ASSERT_EQ(pin.Velocity().Length(), 0.0f);
    }
    EXPECT_LT(ball.GetTransform().Position().z, 0.0f);  // stopped by the frozen pin
    EXPECT_FLOAT_EQ(hanging.GetTransform().Position().y, 1.0f);

    hanging.SetKinematic(false);
    world.Step(30);
    EXPECT_LT(hanging.GetTransform().Position().y, 0.5f);
}

TEST(BowlingTest, ResetWithZeroVelocityAndRestPoseLeavesThePinsStanding) {
    PhysicsTestWorld world;
    world.AddFloor();
    std::vector<Rigidbody*> pins = world.AddRack(0.0f);
    SphereCollider& ball = world.AddBallCollider({0.0f, kBallRadius, -4.0f});
    world.Start();
    std::vector<std::pair<Vec3, Quat>> rest;
    for (Rigidbody* pin : pins) {
        rest.emplace_back(pin->GetTransform().Position(), pin->GetTransform().Rotation());
    }
    world.Throw(ball, {0.02f, 0.0f, 19.0f});
    world.RunSeconds(1.5);
    world.scene.Destroy(ball.GetObject());

    // The end of a play freezes the pins where they lie.
    for (Rigidbody* pin : pins) {
        pin->SetKinematic(true);
        pin->SetVelocity({});
    }
    world.Step(10);
    std::vector<Vec3> frozen;
    for (Rigidbody* pin : pins) {
        frozen.push_back(pin->GetTransform().Position());
        EXPECT_EQ(pin->Velocity().Length(), 0.0f);
    }
    world.Step(60);
    for (std::size_t i = 0; i < pins.size(); ++i) {
        EXPECT_EQ(pins[i]->GetTransform().Position(), frozen[i]);
    }

    // The reset: rest pose, zero velocity, kinematic flag cleared.
    for (std::size_t i = 0; i < pins.size(); ++i) {
        pins[i]->GetTransform().SetPosition(rest[i].first);
        pins[i]->GetTransform().SetRotation(rest[i].second);
        pins[i]->SetVelocity({});
        pins[i]->SetAngularVelocity({});
        pins[i]->SetKinematic(false);
    }
    world.RunSeconds(3.0);
    for (std::size_t i = 0; i < pins.size(); ++i) {
        EXPECT_LT(TiltDegrees(*pins[i]), 1.0f) << "pin " << i;
        EXPECT_LT(Distance(pins[i]->GetTransform().Position(), rest[i].first), 0.01f)
            << "pin " << i;
        EXPECT_LE(pins[i]->Velocity().Length(), 0.5f) << "pin " << i;
        EXPECT_TRUE(pins[i]->IsSleeping()) << "pin " << i;
    }
}

// 100 seeded throws at 18 to 20 units/s at a single pin, aimed anywhere across it, at
// 1/60 s frames: every one hits.
TEST(BowlingTest, FastBallNeverPassesThroughAPin) {
    std::mt19937 random(20240611u);
    std::uniform_real_distribution<float> speed(18.0f, 20.0f);
    const float reach = 0.9f * (kPinRadius + kBallRadius);
    std::uniform_real_distribution<float> offset(-reach, reach);
    int hits = 0;
    for (int throwIndex = 0; throwIndex < 100; ++throwIndex) {
        PhysicsTestWorld world;
        world.AddFloor();
        Rigidbody& pin = world.AddPin(0.0f, 0.0f);
        float x = offset(random);
        SphereCollider& ball = world.AddBallCollider({x, kBallRadius, -3.0f});
        world.Start();
        world.Step();
        world.Throw(ball, {0.0f, 0.0f, speed(random)});
        const StepOutcome hit = world.StepUntil([&] { return pin.Velocity().Length() > 0.5f; }, 30);
        hits += hit ? 1 : 0;
        EXPECT_TRUE(hit) << "throw " << throwIndex << " at x = " << x << ": " << hit;
    }
    EXPECT_EQ(hits, 100);
}

TEST(BowlingTest, FastBallNeverPassesThroughAThinWall) {
    for (float speed : {18.0f, 20.0f, 40.0f}) {
        PhysicsTestWorld world;
        world.AddFloor();
        world.AddBox("wall", {0.0f, 0.5f, 2.0f}, {2.0f, 1.0f, 0.02f});
        SphereCollider& ball = world.AddBallCollider({0.0f, kBallRadius, -3.0f});
        world.Start();
        world.Throw(ball, {0.0f, 0.0f, speed});
        for (int frame = 0; frame < 60; ++frame) {
            world.Step();
            ASSERT_LT(ball.GetTransform().Position().z, 2.0f)
                << speed << " units/s, frame " << frame;
        }
    }
}

// A pin made as the alley makes it, of several shapes (a body, a neck, a head), flies at a
// thin wall as a struck pin does: Bullet sweeps no compound body, the world does, so the pin
// stops at the wall whatever its speed.
TEST(BowlingTest, FlyingCompoundPinNeverPassesThroughAThinWall) {
    for (float speed : {10.0f, 25.0f, 40.0f, 60.0f}) {
        PhysicsTestWorld world;
        world.AddFloor();
        world.AddBox("wall", {0.0f, 0.5f, 2.0f}, {2.0f, 1.0f, 0.1f});
        Object& pin = world.scene.CreateObject("pin");
        pin.GetTransform().SetPosition({0.0f, 0.3f, 0.0f});
        auto& body = pin.AddComponent<CylinderCollider>();
        body.SetRadius(0.06f);
        body.SetHeight(0.24f);
        body.SetCenter({0.0f, -0.08f, 0.0f});
        auto& neck = pin.AddComponent<CylinderCollider>();
        neck.SetRadius(0.03f);
        neck.SetHeight(0.12f);
        neck.SetCenter({0.0f, 0.1f, 0.0f});
        auto& head = pin.AddComponent<SphereCollider>();
        head.SetRadius(0.04f);
        head.SetCenter({0.0f, 0.155f, 0.0f});
        Rigidbody& rigidbody = pin.AddComponent<Rigidbody>();
        rigidbody.SetMass(1.5f);
        rigidbody.SetVelocity({0.0f, 1.0f, speed});
        world.Start();
        for (int frame = 0; frame < 60; ++frame) {
            world.Step();
            ASSERT_LT(pin.GetTransform().Position().z, 2.0f)
                << speed << " units/s, frame " << frame;
        }
    }
}

}  // namespace
}  // namespace pinfall::test
