#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/FrameTimer.h"
#include "engine/render/Renderer.h"
#include "platform/core/Scene.h"

namespace pinfall::test {
namespace {

// A release build puts a NaN pose back and counts it; the overlay is where a player or a
// tester sees that it happened.
TEST(FrameTimerTest, TheOverlayCountsNonFiniteResetsOnceThereAreAny) {
    Scene scene;
    FrameTimer timer;
    RenderStats stats;
    std::vector<std::string> lines;
    timer.OverlayLines(scene, stats, lines);
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(::testing::HasSubstr("non-finite"))));
    scene.CountNonFinite();
    scene.CountNonFinite();
    lines.clear();
    timer.OverlayLines(scene, stats, lines);
    EXPECT_THAT(lines, ::testing::Contains("non-finite resets 2"));
}

}  // namespace
}  // namespace pinfall::test
