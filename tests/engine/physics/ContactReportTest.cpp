// The physics' report of bodies struck hard in a stage, which the sound hears pins by.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsFixture.h"

namespace pinfall::test {
namespace {

bool Lists(const PhysicsWorld& physics, const Rigidbody& body) {
    const auto hits = physics.ContactHits();
    return std::count_if(hits.begin(), hits.end(),
                         [&](const ContactHit& h) { return h.body.Get() == &body; }) == 1;
}

TEST(ContactReportTest, AStruckPinIsListedOnceAStandingOneNeverAndOffMeansNothing) {
    PhysicsTestWorld world;
    world.AddFloor();
    Rigidbody& struck = world.AddPin(0.0f, 0.0f);
    Rigidbody& standing = world.AddPin(1.2f, 0.0f);
    SphereCollider& ball = world.AddBallCollider({0.0f, kBallRadius, -1.0f});
    world.Start();
    world.physics.SetContactReporting(0.5f);
    for (int frame = 0; frame < 60; ++frame) {
        world.Step();
        EXPECT_TRUE(world.physics.ContactHits().empty()) << "resting contacts at frame " << frame;
    }

    world.Throw(ball, {0.0f, 0.0f, 19.0f});
    const StepOutcome heard = world.StepUntil(
        [&] {
            EXPECT_FALSE(Lists(world.physics, standing));
            return Lists(world.physics, struck);
        },
        30);
    ASSERT_TRUE(heard) << heard;
    const auto hits = world.physics.ContactHits();
    const auto hit = std::find_if(hits.begin(), hits.end(),
                                  [&](const ContactHit& h) { return h.body.Get() == &struck; });
    // A heavy ball at 19 units/s gives a 1.5-mass pin an impulse of the order of 50.
    EXPECT_GT(hit->impulse, 5.0f);
    EXPECT_GE(hit->peakSpeedChange, 0.5f);

    // A body destroyed after the stage that listed it reads absent there, never dangling.
    world.scene.Destroy(struck.GetObject());
    world.Step();
    for (const ContactHit& h : world.physics.ContactHits()) {
        if (const Rigidbody* body = h.body.Get()) {
            EXPECT_FALSE(body->GetObject().IsDestroyPending());
        }
    }

    world.physics.SetContactReporting(0.0f);
    EXPECT_TRUE(world.physics.ContactHits().empty());
    world.Throw(world.AddBallCollider({1.2f, kBallRadius, -1.0f}), {0.0f, 0.0f, 19.0f});
    for (int frame = 0; frame < 30; ++frame) {
        world.Step();
        EXPECT_TRUE(world.physics.ContactHits().empty());
    }
}

TEST(ContactReportTest, PinsLyingUnderAHeavyBoardAreNotStruckAgainByItsWeight) {
    PhysicsTestWorld world;
    world.AddFloor();
    std::vector<Rigidbody*> rollers;
    for (float x : {-0.3f, 0.3f}) {
        Rigidbody& pin = world.AddPin(x, 0.0f);
        pin.GetTransform().SetPosition({x, kPinRadius, 0.0f});
        pin.GetTransform().SetEulerAngles({90.0f, 0.0f, 0.0f});  // lying along z
        rollers.push_back(&pin);
    }
    BoxCollider& board =
        world.AddBox("board", {0.0f, 2.0f * kPinRadius + 0.05f, 0.0f}, {1.0f, 0.1f, 0.3f});
    world.Start();
    world.physics.SetContactReporting(0.5f);
    board.GetObject().AddComponent<Rigidbody>().SetMass(100.0f);
    // Its weight gives each pin about 50 * 9.81 / 120 = 4 a step, a speed change of 2.7
    // units/s: far over the threshold, were it counted.
    world.Step(30);
    int struck = 0;
    for (int frame = 0; frame < 120; ++frame) {
        world.Step();
        for (Rigidbody* pin : rollers) {
            struck += Lists(world.physics, *pin) ? 1 : 0;
        }
    }
    EXPECT_EQ(struck, 0);
    EXPECT_GT(board.GetTransform().Position().y, 2.0f * kPinRadius) << "the board lies on the pins";
}

}  // namespace
}  // namespace pinfall::test
