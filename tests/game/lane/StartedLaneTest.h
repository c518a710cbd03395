#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "game/lane/LaneTestScene.h"

namespace pinfall::test {

// The fixture of the lane scene's tests: the scene loaded, started and past its first frame,
// in which the lane set up its pins and raised the carry limit.
class StartedLaneTest : public ::testing::Test {
  protected:
    explicit StartedLaneTest(std::uint64_t seed = 1)
        : world(ReadFixture("game/lane_scene.json"), seed) {}

    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        world.Start();
        world.Step();
    }
    Track& lane() { return world.Lane(); }

    LaneTestScene world;
};

}  // namespace pinfall::test
