/*
 * Covers two small components on a running test world. The first makes its SDK calls when the
 * world starts, and the test compares the call log before the start, right after it and some
 * frames later. The second pushes a rigid body on each tap, and its fixture sets up the ball and
 * feeds timed pointer events, which a later step of the world picks up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/services/OfflineSdkLog.h"
#include "engine/services/OfflineSocialSdk.h"
#include "game/GameSetup.h"
#include "game/startup/BallTest.h"
#include "game/startup/SDK.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/EngineTestWorld.h"

namespace pinfall::test {
namespace {

TEST(SdkTest, StartsTheSocialSdkThenTheAnalyticsSdkAtCreation) {
    struct Case {
        const char* what;
        bool socialAlreadyUp;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"fresh platform",
         false,
         {"social.IsInitialised", "social.Initialise", "analytics.Initialise"}},
        {"platform started it already",
         true,
         {"social.IsInitialised", "social.ActivateApp", "analytics.Initialise"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineTestWorld world;
        if (c.socialAlreadyUp) {
            // Has to come before the start, since the component asks for this state as it is
            // created.
            world.scene.Service<OfflineSocialSdk>().MarkInitialised();
        }
        world.scene.CreateObject("SDK").AddComponent<SDK>();
        const OfflineSdkLog& log = world.scene.Service<OfflineSdkLog>();
        // Adding the component alone sends nothing; the calls wait for the start.
        EXPECT_TRUE(log.Calls().empty());
        world.Start();  // creation hooks only; no first frame yet
        EXPECT_EQ(log.Calls(), c.calls);
        world.Step(10);
        EXPECT_EQ(log.Calls(), c.calls);  // nothing more is ever sent
    }
}

class BallTestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Object& ball = world.scene.CreateObject("Ball");
        ball.GetTransform().SetPosition({0, 5, 0});
        ball.GetTransform().SetRotation(Quat::FromEuler(0, 90, 0));  // forward +x, right -z
        ball.AddComponent<SphereCollider>();
        body = &ball.AddComponent<Rigidbody>();
        // Without gravity the velocity changes only through taps, so the vertical check can expect
        // 0.
        body->SetUseGravity(false);
        ball.AddComponent<BallTest>();
        world.Start();
        world.Step();
    }
    void Tap() {
        // Events are stamped relative to the current time, so the next step sees the press; the
        // release follows 0.015 s later.
        world.pointer.Add(world.Now() + 0.005, PointerTimeline::Action::Down, {100, 100});
        world.pointer.Add(world.Now() + 0.02, PointerTimeline::Action::Up, {100, 100});
    }

    EngineTestWorld world;
    Rigidbody* body = nullptr;
};

TEST_F(BallTestTest, EachTapAddsFiveForwardAndAtMostOneSideways) {
    Vec3 last = body->Velocity();
    ASSERT_EQ(last, Vec3::Zero());
    bool sawSideways = false;
    for (int tap = 0; tap < 6; ++tap) {
        SCOPED_TRACE(tap);
        Tap();
        world.Step();
        const Vec3 change = body->Velocity() - last;
        EXPECT_NEAR(change.x, 5.0f, 1e-3f);
        // The ball's right is along z, so the sideways part shows up there, with either sign.
        EXPECT_LE(std::fabs(change.z), 1.0f + 1e-4f);
        EXPECT_NEAR(change.y, 0.0f, 1e-4f);
        // One tap may have next to no sideways part, so a single clear one among the six is
        // enough.
        sawSideways = sawSideways || std::fabs(change.z) > 1e-3f;
        // Only the press frame throws.
        world.Step(4);
        last = body->Velocity();
        // Four more frames have added nothing: after the third tap (tap = 2) the forward speed is
        // still 15.
        EXPECT_NEAR(last.x, 5.0f * (tap + 1), 1e-2f);
    }
    EXPECT_TRUE(sawSideways);
}

}  // namespace
}  // namespace pinfall::test
