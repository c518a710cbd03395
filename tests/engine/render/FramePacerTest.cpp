#include "engine/render/FramePacer.h"

#include <gtest/gtest.h>

namespace pinfall {
namespace {

TEST(FramePacer, StepIsTheRealTimeClampedToAThirdOfASecond) {
    FramePacer pacer(10.0);
    EXPECT_FLOAT_EQ(pacer.NextDelta(10.016), 0.016f);
    // A stall (a dragged window, a breakpoint) does not make the game leap.
    EXPECT_FLOAT_EQ(pacer.NextDelta(12.0), static_cast<float>(FramePacer::kMaxFrameSeconds));
    // A clock that steps back gives no negative time.
    EXPECT_FLOAT_EQ(pacer.NextDelta(11.9), 0.0f);
}

TEST(FramePacer, ResumingAfterAPauseCountsFromTheResume) {
    FramePacer pacer(0.0);
    pacer.NextDelta(0.016);
    // Minimised for a minute, then restored.
    pacer.Restart(60.0);
    EXPECT_NEAR(pacer.NextDelta(60.016), 0.016f, 1e-4f);
}

TEST(FramePacer, WaitsToHoldTheTargetRate) {
    FramePacer pacer(0.0);
    // A frame that took 4 ms waits the rest of its 1/60 s.
    EXPECT_NEAR(pacer.WaitBefore(0.004, 60), 1.0 / 60 - 0.004, 1e-9);
    // The schedule is kept from frame to frame, not from when each frame ended.
    EXPECT_NEAR(pacer.WaitBefore(1.0 / 60 + 0.010, 60), 2.0 / 60 - (1.0 / 60 + 0.010), 1e-9);
    // Far behind (a slow frame): no wait, and no burst of catch-up frames afterwards.
    EXPECT_EQ(pacer.WaitBefore(1.0, 60), 0.0);
    EXPECT_NEAR(pacer.WaitBefore(1.001, 60), 1.0 + 1.0 / 60 - 1.001, 1e-9);
    // No target: no wait.
    EXPECT_EQ(pacer.WaitBefore(2.0, 0), 0.0);
}

}  // namespace
}  // namespace pinfall
