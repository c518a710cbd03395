#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/autopilot/Autopilot.h"
#include "engine/render/ScreenRays.h"
#include "platform/core/Object.h"
#include "platform/ui/Camera.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/Screen.h"
#include "support/BusyAlley.h"
#include "support/CaseName.h"
#include "support/GameTestScene.h"
#include "support/Seeds.h"

namespace pinfall::test {
namespace {

// How long the autopilot plays, and how often the screen is looked at.
constexpr double kPlaySeconds = 30.0 * 60.0;
constexpr double kSampleSeconds = 10.0;
// Rays across the screen's width; down its height in proportion.
constexpr int kRaysAcross = 36;
// The goals for the share of the screen that shows nothing of the game: the background,
// the street outside, or a wall.
constexpr double kMostMeanShare = 0.35;
constexpr double kMostShareAtAnyTime = 0.50;

// Whether what a ray met shows nothing the player plays with: no shape at all, the ground
// outside the hall or one of its walls.
bool ShowsNothingOfTheGame(const Object* object) {
    if (object == nullptr) {
        return true;
    }
    const auto* visual = object->GetComponent<MeshRenderer>();
    const std::string& material =
        visual->GetMaterial() != nullptr ? visual->GetMaterial()->name : std::string();
    return material == "Street" || material == "Pavement" || material == "Wall" ||
           material == "Brick" || material == "DoorFrame";
}

// The share of a screen of `width` x `height` that shows nothing of the game.
double EmptyShare(GameTestScene& world, const Camera& camera, int width, int height) {
    Screen& screen = world.scene.Service<Screen>();
    screen.SetSize(width, height);
    ScreenRays rays;
    rays.Aim(world.scene, camera, width, height);
    const float step = static_cast<float>(width) / kRaysAcross;
    int empty = 0;
    int all = 0;
    for (float y = step * 0.5f; y < static_cast<float>(height); y += step) {
        for (float x = step * 0.5f; x < static_cast<float>(width); x += step) {
            empty += ShowsNothingOfTheGame(rays.FirstDrawnAt({x, y})) ? 1 : 0;
            ++all;
        }
    }
    return static_cast<double>(empty) / all;
}

// Over half an hour of the autopilot's play, the screen mostly shows the game: walls and
// what lies outside the hall fill at most a third of it on average and never half, at the
// default portrait size and at twice it.
using ScreenShare = ::testing::TestWithParam<Seed>;

TEST_P(ScreenShare, WallsAndTheOutsideFillLittleOfTheScreen) {
    GameTestScene world(ShippedAlley(), true, GetParam().value);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    Autopilot pilot(world.scene);
    world.loop.SetPointerSource(&pilot);
    const Camera* camera = Camera::Main(world.scene);
    ASSERT_NE(camera, nullptr);

    struct Size {
        int width, height;
        double sum = 0.0;
        double most = 0.0;
        Vec3 worstAt;  // where the figure stood when the share was largest
    };
    Size sizes[] = {{540, 960}, {1080, 1920}};
    int samples = 0;
    for (double t = 0.0; t < kPlaySeconds; t += kSampleSeconds) {
        world.RunSeconds(kSampleSeconds);
        for (Size& size : sizes) {
            const double share = EmptyShare(world, *camera, size.width, size.height);
            size.sum += share;
            if (share > size.most) {
                size.most = share;
                size.worstAt = world.PlayerTransform().Position();
            }
        }
        // Back to the size the game plays at.
        world.scene.Service<Screen>().SetSize(sizes[0].width, sizes[0].height);
        ++samples;
    }
    for (const Size& size : sizes) {
        const double mean = size.sum / samples;
        std::printf(
            "[ share    ] %dx%d: mean %.3f, most %.3f (figure at %.1f, %.1f) over %d "
            "samples\n",
            size.width, size.height, mean, size.most, size.worstAt.x, size.worstAt.z, samples);
        EXPECT_LE(mean, kMostMeanShare) << size.width << "x" << size.height;
        EXPECT_LE(size.most, kMostShareAtAnyTime) << size.width << "x" << size.height;
    }
}

INSTANTIATE_TEST_SUITE_P(EverySeed, ScreenShare, ::testing::ValuesIn(kWholeGameSeeds), CaseName());

}  // namespace
}  // namespace pinfall::test
