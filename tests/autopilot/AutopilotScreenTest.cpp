#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/autopilot/Autopilot.h"
#include "engine/render/ScreenRays.h"
#include "game/economy/PaidZone.h"
#include "game/economy/SpawnHelper.h"
#include "game/economy/UnlockZone.h"
#include "game/economy/Upgrade.h"
#include "platform/core/Object.h"
#include "platform/ui/Camera.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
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

// A paid zone's price as it stands on the screen: where its pad projects and the box its
// text fills.
struct PriceOnScreen {
    std::string text;
    Vec2 pad;
    Vec2 min, max;
};

// The width of a line of digits and a "$" in DejaVu Sans, as a share of the font size.
constexpr float kDigitWidth = 0.64f;

// The prices on screen of every paid zone that shows one.
std::vector<PriceOnScreen> PricesOnScreen(const Scene& scene, const Camera& camera) {
    const Vec2 screen = scene.Service<Screen>().Size();
    std::vector<PriceOnScreen> prices;
    for (const PaidZone* zone : scene.FindAll<PaidZone>()) {
        const Text* label = zone->CostText();
        const Transform* pad = zone->Pad();
        if (label == nullptr || pad == nullptr || !label->GetObject().ActiveInHierarchy()) {
            continue;
        }
        const Vec3 padPixel = camera.WorldToScreenPoint(pad->Position());
        const Transform& at = label->GetTransform();
        const float height = label->FontSize() * at.LossyScale().y;
        const float width = height * kDigitWidth * static_cast<float>(label->GetText().size());
        const Vec2 centre{at.Position().x, at.Position().y};
        if (centre.x < 0.0f || centre.x > screen.x || centre.y < 0.0f || centre.y > screen.y) {
            continue;  // off the screen: nobody reads it
        }
        prices.push_back({label->GetText(),
                          {padPixel.x, padPixel.y},
                          centre - Vec2{width * 0.5f, height * 0.5f},
                          centre + Vec2{width * 0.5f, height * 0.5f}});
    }
    return prices;
}

// Whether two boxes on the screen share any pixels.
bool Overlap(const PriceOnScreen& a, const PriceOnScreen& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// How far a price's box lies from a pad's point on the screen (0 when the box covers it).
float Reach(const PriceOnScreen& price, Vec2 pad) {
    const float dx = std::max({price.min.x - pad.x, 0.0f, pad.x - price.max.x});
    const float dy = std::max({price.min.y - pad.y, 0.0f, pad.y - price.max.y});
    return std::sqrt(dx * dx + dy * dy);
}

// Over half an hour of the autopilot's play, the screen mostly shows the game: walls and
// what lies outside the hall fill at most a third of it on average and never half, at the
// default portrait size and at twice it. And each price on screen reads as its own pad's:
// no two overlap, and none stands nearer another zone's pad than its own.
using AutopilotScreen = ::testing::TestWithParam<Seed>;

TEST_P(AutopilotScreen, ShowsTheGameAndEachPriceByItsOwnPad) {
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
    int overlaps = 0;
    int strayPrices = 0;
    for (double t = 0.0; t < kPlaySeconds; t += kSampleSeconds) {
        world.RunSeconds(kSampleSeconds);
        // The prices as the last frame placed them, at the size the game plays at.
        const std::vector<PriceOnScreen> prices = PricesOnScreen(world.scene, *camera);
        for (std::size_t i = 0; i < prices.size(); ++i) {
            for (std::size_t j = 0; j < prices.size(); ++j) {
                if (j == i) {
                    continue;
                }
                if (j > i && Overlap(prices[i], prices[j])) {
                    ++overlaps;
                    ADD_FAILURE() << "at " << t + kSampleSeconds << " s " << prices[i].text
                                  << " and " << prices[j].text << " overlap";
                }
                if (Reach(prices[i], prices[j].pad) < Reach(prices[i], prices[i].pad)) {
                    ++strayPrices;
                    ADD_FAILURE() << "at " << t + kSampleSeconds << " s " << prices[i].text
                                  << " stands nearer the pad of " << prices[j].text << " (box "
                                  << prices[i].min.x << "," << prices[i].min.y << " own pad "
                                  << prices[i].pad.x << "," << prices[i].pad.y << " other "
                                  << prices[j].pad.x << "," << prices[j].pad.y << ")";
                }
            }
        }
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
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(strayPrices, 0);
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

// Five seeds spread over the whole-game table: each case is half an hour of play, and CI
// runs the program four times over and once more under the sanitizers (all twenty seeds
// passed when the camera and the labels were placed).
constexpr Seed kScreenSeeds[] = {{1}, {5}, {9}, {13}, {17}};
INSTANTIATE_TEST_SUITE_P(SpreadSeeds, AutopilotScreen, ::testing::ValuesIn(kScreenSeeds),
                         CaseName());

}  // namespace
}  // namespace pinfall::test
