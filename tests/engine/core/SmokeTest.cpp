/*
 * Builds a bare scene and checks that one created object is counted.
 */
#include <gtest/gtest.h>

#include "platform/core/Scene.h"

TEST(Smoke, SceneBuilds) {
    pinfall::Scene scene;
    scene.CreateObject("a");
    EXPECT_EQ(scene.ObjectCount(), 1u);
}
