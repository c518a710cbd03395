/*
 * Checks rotations and random numbers against worked values: Euler angles in degrees and back, the
 * direction of a positive yaw, turning by a limited angle, blending across the point where 360
 * meets 0, and the bounds and repeatability of Random.
 */
#include <gtest/gtest.h>

#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace pinfall {
namespace {

TEST(Math, EulerAnglesRoundTripWithYawInZeroTo360) {
    struct Case {
        Vec3 euler;
        Vec3 expected;
    };
    // Angles come back wrapped: -90 + 360 = 270, 725 - 2 * 360 = 5, and a pitch of -20 returns as
    // 340.
    for (Case c : {Case{{0, 90, 0}, {0, 90, 0}}, Case{{0, -90, 0}, {0, 270, 0}},
                   Case{{0, 360, 0}, {0, 0, 0}}, Case{{0, 725, 0}, {0, 5, 0}},
                   Case{{50, 0, 0}, {50, 0, 0}}, Case{{-20, 30, 10}, {340, 30, 10}}}) {
        Vec3 e = Quat::FromEuler(c.euler).Euler();
        EXPECT_NEAR(e.x, c.expected.x, 1e-3f) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
        EXPECT_NEAR(e.y, c.expected.y, 1e-3f) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
        EXPECT_NEAR(e.z, c.expected.z, 1e-3f) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
        // For an expected 0 the tolerance alone would accept -0.0005, so the range is checked
        // separately.
        EXPECT_GE(e.y, 0.0f);
        EXPECT_LT(e.y, 360.0f);
    }
}

TEST(Math, YawTurnsForwardTowardPlusX) {
    Vec3 f = Quat::FromEuler(0, 90, 0) * Vec3::Forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-5f);
    EXPECT_NEAR(f.z, 0.0f, 1e-5f);
}

TEST(Math, RotateTowardsTurnsByAtMostTheLargestAngle) {
    Quat from = Quat::FromEuler(0, 0, 0);
    Quat to = Quat::FromEuler(0, 90, 0);
    EXPECT_NEAR(Angle(from, to), 90.0f, 1e-3f);
    // About 8.33 degrees, well short of the 90 between the two, so the full step must be taken.
    Quat step = RotateTowards(from, to, 500.0f / 60.0f);
    EXPECT_NEAR(Angle(from, step), 500.0f / 60.0f, 1e-2f);
    EXPECT_EQ(RotateTowards(from, to, 100.0f), to) << "a turn past the target stops at it";
    EXPECT_EQ(Angle(to, to), 0.0f);
}

TEST(Math, InterpolationsStayOnTheShorterArc) {
    Quat a = Quat::FromEuler(0, 350, 0);
    Quat b = Quat::FromEuler(0, 10, 0);
    // The short way from 350 to 10 is 20 degrees through 0; the long way would have its midpoint
    // at 180.
    EXPECT_NEAR(Slerp(a, b, 0.5f).Euler().y, 0.0f, 1e-3f);
    float yaw = Nlerp(a, b, 0.5f).Euler().y;
    // Rounding can put the midpoint on either side of 0, so just under 360 is right as well.
    EXPECT_TRUE(yaw < 1e-3f || yaw > 360.0f - 1e-3f);
    EXPECT_NEAR(Atan2Deg(1, 0), 90.0f, 1e-4f);
    // With both arguments negative zero, the signs select -180; positive zeros would give 0.
    EXPECT_NEAR(Atan2Deg(-0.0f, -0.0f), -180.0f, 1e-4f);
}

TEST(Random, IntegerMaxIsExclusiveFloatMaxInclusiveAndSeedsRepeat) {
    Random r(7);
    bool sawMin = false;
    bool sawTop = false;
    for (int i = 0; i < 10000; ++i) {
        // Can give 2, 3 or 4. With this many draws, both ends are practically certain to turn up.
        int v = r.Range(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 5);
        sawMin = sawMin || v == 2;
        sawTop = sawTop || v == 4;
        float f = r.Range(18.0f, 20.0f);
        ASSERT_GE(f, 18.0f);
        ASSERT_LE(f, 20.0f);
    }
    EXPECT_TRUE(sawMin && sawTop);
    // An empty range gives its minimum.
    EXPECT_EQ(r.Range(3, 3), 3);
    Random a(42);
    Random b(42);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.Next(), b.Next());
    }
}

}  // namespace
}  // namespace pinfall
