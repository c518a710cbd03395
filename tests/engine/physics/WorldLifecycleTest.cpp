// Bodies and colliders entering and leaving the world with their objects, bodies added at
// run time, sleeping, and the fixed steps of the physics stage.
#include <gtest/gtest.h>

#include <stdexcept>

#include "PhysicsFixture.h"
#include "engine/core/NonFinite.h"

namespace pinfall::test {
namespace {

std::size_t CountAt(PhysicsWorld& physics, Vec3 point) {
    return physics.OverlapSphere(point, 0.01f).size();
}

TEST(WorldLifecycleTest, DeactivatedAndDestroyedObjectsLeaveTheWorldAndComeBack) {
    PhysicsTestWorld world;
    world.AddFloor();
    Rigidbody& pin = world.AddPin(0.0f, 0.0f);
    BoxCollider& shelf = world.AddBox("shelf", {3.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f});
    world.Start();
    const Vec3 pinCentre = pin.GetTransform().Position();
    ASSERT_EQ(world.physics.BodyCount(), 1u);

    pin.GetObject().SetActive(false);
    shelf.GetObject().SetActive(false);
    EXPECT_EQ(world.physics.BodyCount(), 0u);
    EXPECT_EQ(CountAt(world.physics, pinCentre), 0u);
    EXPECT_EQ(CountAt(world.physics, {3.0f, 0.5f, 0.0f}), 0u);
    world.Step(30);  // nothing simulates it meanwhile
    EXPECT_EQ(pin.GetTransform().Position(), pinCentre);

    pin.GetObject().SetActive(true);
    shelf.GetObject().SetActive(true);
    EXPECT_EQ(world.physics.BodyCount(), 1u);
    EXPECT_EQ(CountAt(world.physics, pinCentre), 1u);
    EXPECT_EQ(CountAt(world.physics, {3.0f, 0.5f, 0.0f}), 1u);
    world.Step(30);
    EXPECT_NEAR(pin.GetTransform().Position().y, pinCentre.y, 0.01f);  // still stands on the floor

    world.scene.Destroy(pin.GetObject());
    world.scene.Destroy(shelf.GetObject());
    world.Step();
    EXPECT_EQ(world.physics.BodyCount(), 0u);
    EXPECT_EQ(CountAt(world.physics, pinCentre), 0u);
    EXPECT_EQ(CountAt(world.physics, {3.0f, 0.5f, 0.0f}), 0u);
    world.Step();
}

TEST(WorldLifecycleTest, BodyAddedAtRunTimeTakesTheObjectsColliderAndGivesItBack) {
    PhysicsTestWorld world;
    world.AddFloor();
    SphereCollider& ball = world.AddBallCollider({0.0f, 1.0f, 0.0f});
    world.Start();
    world.Step(30);
    EXPECT_EQ(ball.AttachedRigidbody(), nullptr);
    EXPECT_FLOAT_EQ(ball.GetTransform().Position().y, 1.0f);  // fixed until it has a body

    Rigidbody& body = ball.GetObject().AddComponent<Rigidbody>();
    EXPECT_EQ(ball.AttachedRigidbody(), &body);
    world.Step(60);
    EXPECT_NEAR(ball.GetTransform().Position().y, kBallRadius, 0.01f);  // fell onto the floor

    world.scene.Destroy(body);
    world.Step();
    EXPECT_EQ(ball.AttachedRigidbody(), nullptr);
    EXPECT_EQ(world.physics.BodyCount(), 0u);
    EXPECT_EQ(CountAt(world.physics, ball.GetTransform().Position()), 1u);  // fixed where it lay
}

// The world reuses the records of bodies that left: a body made after one went must take
// only its own colliders and none of the old one's motion.
TEST(WorldLifecycleTest, ABodyMadeAfterAnotherLeftStartsFromItsOwnColliders) {
    PhysicsTestWorld world;
    world.AddFloor();
    Object& bench = world.scene.CreateObject("bench");
    bench.GetTransform().SetPosition({0.5f, 1.0f, 0.0f});
    bench.AddComponent<BoxCollider>().SetSize({1.0f, 0.2f, 0.4f});
    auto& leg = bench.AddComponent<BoxCollider>();
    leg.SetSize({0.2f, 0.6f, 0.2f});
    leg.SetCenter({0.0f, -0.4f, 0.0f});
    SphereCollider& ball = world.AddBallCollider({-0.5f, 1.0f, 0.0f});
    world.Start();
    Rigidbody& benchBody = bench.AddComponent<Rigidbody>();
    benchBody.AddVelocityChange({3.0f, 0.0f, 0.0f});
    world.Step(5);
    world.scene.Destroy(benchBody);  // its colliders stay, fixed where it was
    world.Step();
    ASSERT_EQ(world.physics.BodyCount(), 0u);
    EXPECT_EQ(leg.AttachedRigidbody(), nullptr);

    Rigidbody& body = ball.GetObject().AddComponent<Rigidbody>();
    EXPECT_EQ(ball.AttachedRigidbody(), &body);
    world.Step(60);
    const Vec3 at = ball.GetTransform().Position();
    EXPECT_NEAR(at.y, kBallRadius, 0.01f) << "a sphere on the floor, not the bench's shape";
    EXPECT_NEAR(at.x, -0.5f, 0.01f) << "no push left over from the bench";
    EXPECT_EQ(CountAt(world.physics, at), 1u);
}

TEST(WorldLifecycleTest, TemplateCopiesKeepTheirPhysicsFields) {
    PhysicsTestWorld world;
    world.AddFloor();
    Object& original = world.scene.CreateTemplate("ballTemplate");
    original.AddComponent<SphereCollider>().SetRadius(0.25f);
    Rigidbody& templateBody = original.AddComponent<Rigidbody>();
    templateBody.SetMass(7.0f);
    templateBody.SetKinematic(true);
    world.Start();
    EXPECT_EQ(world.physics.BodyCount(), 0u);  // templates are never in the world

    Object& copy = world.scene.Copy(original);
    copy.GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    auto* body = copy.GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->Mass(), 7.0f);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FLOAT_EQ(copy.GetComponent<SphereCollider>()->Radius(), 0.25f);
    world.Step(30);
    EXPECT_FLOAT_EQ(copy.GetTransform().Position().y, 2.0f);
    body->SetKinematic(false);
    world.Step(60);
    EXPECT_NEAR(copy.GetTransform().Position().y, 0.25f, 0.01f);
}

// A figure's body-less capsule (radius 0.3) that follows its object, standing at `x`.
Object& AddCarrier(PhysicsTestWorld& world, float x) {
    Object& carrier = world.scene.CreateObject("carrier");
    carrier.SetLayer(3);
    carrier.GetTransform().SetPosition({x, 0.0f, 0.0f});
    auto& capsule = carrier.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.3f);
    capsule.SetCenter({0.0f, 0.9f, 0.0f});
    capsule.SetHeight(1.8f);
    return carrier;
}

TEST(WorldLifecycleTest, RestingBodiesSleepAndAWalkingCarrierWakesThem) {
    PhysicsTestWorld world;
    world.AddFloor();
    Rigidbody& pin = world.AddPin(0.0f, 0.0f);
    Object& carrier = AddCarrier(world, -1.0f);
    world.Start();

    world.RunSeconds(3.0);
    ASSERT_TRUE(pin.IsSleeping());
    EXPECT_EQ(world.physics.AwakeBodyCount(), 0u);
    const Vec3 rest = pin.GetTransform().Position();
    const std::uint64_t steps = world.physics.StepCount();
    world.RunSeconds(1.0);
    EXPECT_EQ(world.physics.StepCount(), steps);  // nothing awake: nothing to simulate
    EXPECT_EQ(pin.GetTransform().Position(), rest);

    // The carrier walks through where the pin stands, 2 units a second.
    for (int frame = 0; frame < 60; ++frame) {
        carrier.GetTransform().SetPosition({-1.0f + static_cast<float>(frame) / 30.0f, 0, 0});
        world.Step();
    }
    EXPECT_GT(Distance(pin.GetTransform().Position(), rest), 0.1f);
}

// A carrier's broadphase entry keeps room about it as it walks; that room must not wake what
// it merely comes near. Steps up to a hand's breadth short of a sleeping pin leave it
// asleep; the step that reaches it wakes it.
TEST(WorldLifecycleTest, ACarrierWakesASleepingBodyOnlyWhenItsOwnBoundsReachIt) {
    PhysicsTestWorld world;
    world.AddFloor();
    Rigidbody& pin = world.AddPin(0.0f, 0.0f);
    Object& carrier = AddCarrier(world, -1.5f);
    world.Start();
    world.RunSeconds(3.0);
    ASSERT_TRUE(pin.IsSleeping());

    // One stride to 0.2 short of the pin, then small steps to 0.1 short: the entry, filed
    // with its room at the stride, reaches over the pin all along.
    const float touching = -(0.3f + kPinRadius);
    float x = touching - 0.2f;
    for (; x < touching - 0.1f; x += 0.01f) {
        carrier.GetTransform().SetPosition({x, 0.0f, 0.0f});
        world.Step();
        ASSERT_TRUE(pin.IsSleeping()) << "woken with the carrier " << touching - x << " short";
    }
    for (; x < touching + 0.05f; x += 0.01f) {
        carrier.GetTransform().SetPosition({x, 0.0f, 0.0f});
        world.Step();
    }
    EXPECT_FALSE(pin.IsSleeping());
}

// The world's wait before sleep is a fifth of Bullet's for a body all but still: one set
// down at rest sleeps within it, while one let go in the air or tossed gently up (slow at
// the top of its rise) falls to the floor before it sleeps.
TEST(WorldLifecycleTest, BodiesSleepSoonAfterRestingButNeverInMidAir) {
    struct Case {
        const char* what;
        float height;  // of the box's bottom above the floor
        float upward;  // starting speed, units per second
    };
    const Case cases[] = {
        {"set down on the floor", 0.0f, 0.0f},
        {"let go two units up", 2.0f, 0.0f},
        {"tossed up slowly from one unit", 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsTestWorld world;
        world.AddFloor();
        Object& box = world.scene.CreateObject("box");
        box.GetTransform().SetPosition({0.0f, 0.25f + c.height, 0.0f});
        box.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
        Rigidbody& body = box.AddComponent<Rigidbody>();
        body.SetVelocity({0.0f, c.upward, 0.0f});
        world.Start();
        // Time to land (at most 0.7 s), then the wait of 0.4 s, with some to spare;
        // Bullet's own wait alone would be 2 s.
        world.RunSeconds(1.5);
        EXPECT_TRUE(body.IsSleeping());
        EXPECT_NEAR(box.GetTransform().Position().y, 0.25f, 0.02f);
    }
}

// A pin set down at rest on its spot (as a lane stands its pins again) sleeps within a few
// steps, where a pin merely placed there waits the world's 0.4 s; one set down above its
// spot falls first (and topples), then sleeps where it lies, as any other.
TEST(WorldLifecycleTest, APinSetDownAtRestSleepsAtOnceButNotInMidAir) {
    struct Case {
        const char* what;
        float above;  // of the pin's spot, units
        bool setDown;
        bool asleepSoon;  // after a tenth of a second
    };
    const Case cases[] = {
        {"set down on its spot", 0.0f, true, true},
        {"placed on its spot", 0.0f, false, false},
        {"set down a unit above its spot", 1.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsTestWorld world;
        world.AddFloor();
        Rigidbody& pin = world.AddPin(0.0f, 0.0f, true);
        world.Start();
        pin.GetTransform().SetPosition({0.0f, 0.5f * kPinHeight + c.above, 0.0f});
        pin.SetKinematic(false);
        if (c.setDown) {
            pin.SetDownAtRest();
        }
        world.RunSeconds(0.1);
        EXPECT_EQ(pin.IsSleeping(), c.asleepSoon);
        world.RunSeconds(1.5);
        EXPECT_TRUE(pin.IsSleeping());
        EXPECT_LT(pin.GetTransform().Position().y, 0.5f * kPinHeight + 0.01f) << "on the floor";
        if (c.above == 0.0f) {
            EXPECT_LT(TiltDegrees(pin), 1.0f);
        }
    }
}

// A pin stood on its edge just past its tipping point turns slowly at first, slower than
// Bullet's sleeping speeds: it falls over all the same and is not put to sleep leaning.
TEST(WorldLifecycleTest, APinPastItsTippingPointFallsInsteadOfSleepingLeaning) {
    // The fixture's pin tips at about 18 degrees (its rolling friction holds it below).
    for (float tilt : {18.5f, 19.0f, 20.0f, 25.0f}) {
        SCOPED_TRACE(tilt);
        PhysicsTestWorld world;
        world.AddFloor();
        Rigidbody& pin = world.AddPin(0.0f, 0.0f);
        // Turned about z by `tilt`, its bottom edge at the origin.
        const float t = tilt * kDegToRad;
        const float r = kPinRadius;
        const float h = 0.5f * kPinHeight;
        pin.GetTransform().SetPosition(
            {h * std::sin(t) - r * std::cos(t) + r, r * std::sin(t) + h * std::cos(t) + 1e-3f, 0});
        pin.GetTransform().SetRotation(Quat::FromEuler(0.0f, 0.0f, -tilt));
        world.Start();
        world.RunSeconds(4.0);
        EXPECT_TRUE(pin.IsSleeping());
        EXPECT_GT(TiltDegrees(pin), 80.0f);
    }
}

// The broadphase holds a fixed number of entries and is made anew, larger, when a scene
// outgrows it, here in the middle of play: every collider is still found, the rack at rest
// stays standing and asleep, and a ball thrown afterwards still knocks pins over.
TEST(WorldLifecycleTest, ThousandsOfCollidersArrivingInPlayAreAllFoundAndSimulated) {
    PhysicsTestWorld world;
    world.AddFloor();
    const std::vector<Rigidbody*> pins = world.AddRack(10.0f);
    world.Start();
    world.RunSeconds(1.5);
    std::vector<Vec3> rest;
    for (const Rigidbody* pin : pins) {
        ASSERT_TRUE(pin->IsSleeping());
        rest.push_back(pin->GetTransform().Position());
    }

    constexpr int kSide = 60;  // 3,600 crates beside the lane, on layer 5
    for (int i = 0; i < kSide * kSide; ++i) {
        const float x = 5.0f + static_cast<float>(i % kSide);
        const float z = static_cast<float>(i / kSide);
        world.AddBox("crate", {x, 0.25f, z}, {0.5f, 0.5f, 0.5f}, 5);
    }
    world.Step(30);
    EXPECT_EQ(world.physics
                  .OverlapBox({34.5f, 0.25f, 29.5f}, {40.0f, 1.0f, 40.0f}, Quat::Identity(),
                              LayerMaskOf(5))
                  .size(),
              static_cast<std::size_t>(kSide * kSide));
    for (std::size_t i = 0; i < pins.size(); ++i) {
        EXPECT_TRUE(pins[i]->IsSleeping()) << "pin " << i;
        EXPECT_LT(Distance(pins[i]->GetTransform().Position(), rest[i]), 0.01f) << "pin " << i;
    }

    world.Throw(world.AddBallCollider({0.0f, kBallRadius, 6.0f}), {0.0f, 0.0f, 10.0f});
    world.RunSeconds(1.5);
    int fallen = 0;
    for (const Rigidbody* pin : pins) {
        fallen += TiltDegrees(*pin) > 45.0f ? 1 : 0;
    }
    EXPECT_GE(fallen, 3);
}

TEST(WorldLifecycleTest, BodyOfTwoCollidersRestsOnBothAndQueriesTellThemApart) {
    PhysicsTestWorld world;
    world.AddFloor();
    Object& bench = world.scene.CreateObject("bench");
    bench.GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
    auto& seat = bench.AddComponent<BoxCollider>();
    seat.SetSize({1.0f, 0.2f, 0.4f});
    auto& leg = bench.AddComponent<BoxCollider>();
    leg.SetSize({0.2f, 0.6f, 0.2f});
    leg.SetCenter({0.0f, -0.4f, 0.0f});
    bench.AddComponent<Rigidbody>();
    world.Start();
    EXPECT_EQ(seat.AttachedRigidbody(), leg.AttachedRigidbody());
    world.Step(120);
    // It lands on its leg: the leg's foot on the floor, the seat 0.7 above.
    EXPECT_NEAR(bench.GetTransform().Position().y, 0.7f, 0.02f);
    Vec3 legCentre = leg.WorldCenter();
    std::span<Collider* const> found = world.physics.OverlapSphere(legCentre, 0.05f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &leg);
    found = world.physics.OverlapSphere(seat.WorldCenter() + Vec3{0.4f, 0, 0}, 0.05f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &seat);
}

TEST(WorldLifecycleTest, FixedStepsPerFrameAreBoundedAndLeftoverTimeIsCarried) {
    PhysicsTestWorld world;
    Object& falling = world.scene.CreateObject("falling");
    falling.AddComponent<SphereCollider>();
    falling.AddComponent<Rigidbody>().SetUseGravity(false);
    world.Start();
    struct Case {
        float frameSeconds;
        int frames;
        std::uint64_t steps;
    };
    const Case cases[] = {
        {1.0f / 60.0f, 3, 6},                         // two steps a frame
        {1.0f / 30.0f, 1, 4}, {1.0f / 240.0f, 4, 2},  // half a step a frame: one every other frame
        {1.0f, 1, 8},                                 // a stall: at most eight, the rest dropped
        {1.0f / 60.0f, 1, 2},                         // and nothing of the stall carried
    };
    for (const Case& c : cases) {
        falling.GetComponent<Rigidbody>()->WakeUp();
        const std::uint64_t before = world.physics.StepCount();
        for (int i = 0; i < c.frames; ++i) {
            world.loop.Step(c.frameSeconds);
        }
        EXPECT_EQ(world.physics.StepCount() - before, c.steps) << c.frameSeconds << " s frames";
    }
}

TEST(WorldLifecycleTest, BadValuesAreRefusedWithTheObjectsName) {
    PhysicsTestWorld world;
    Rigidbody& pin = world.AddPin(0, 0);
    world.Start();
    try {
        pin.SetMass(0.0f);
        FAIL() << "a mass of 0 was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("'pin'"), std::string::npos) << e.what();
    }
    EXPECT_THROW(pin.GetObject().GetComponent<CylinderCollider>()->SetRadius(-1.0f),
                 std::invalid_argument);
    EXPECT_THROW(pin.GetObject().AddComponent<Rigidbody>(), std::logic_error);
}

}  // namespace
}  // namespace pinfall::test

namespace pinfall::test {
namespace {

// A body the step blows up (a spin no float survives being integrated) goes back to where
// it was last seen, at rest; checked builds stop there instead, naming the object.
TEST(WorldLifecycleTest, ABodyTheStepBlowsUpIsResetAndCounted) {
    PhysicsTestWorld world;
    world.AddFloor();
    Rigidbody& pin = world.AddPin(0.0f, 0.0f);
    world.Start();
    world.Step(10);
    const Vec3 before = pin.GetTransform().Position();
    pin.SetAngularVelocity({3e38f, 3e38f, 0.0f});
    if constexpr (NonFinite::kStops) {
        EXPECT_DEATH_IF_SUPPORTED(world.Step(2),
                                  "a NaN or infinite pose or velocity from the physics step "
                                  "was given to the object 'pin'");
        return;
    }
    world.Step(2);
    EXPECT_GE(world.scene.NonFiniteCount(), 1u);
    const Vec3 after = pin.GetTransform().Position();
    EXPECT_TRUE(NonFinite::IsFinite(after));
    EXPECT_NEAR(after.x, before.x, 0.05f);
    EXPECT_TRUE(NonFinite::IsFinite(pin.Velocity()));
    world.Step(60);
    EXPECT_NEAR(pin.GetTransform().Position().y, kPinHeight * 0.5f, 0.05f);  // still standing
}

}  // namespace
}  // namespace pinfall::test
