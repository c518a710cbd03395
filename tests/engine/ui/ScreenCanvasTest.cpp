#include <gtest/gtest.h>

#include "platform/core/ComponentType.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ParticleEffect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace pinfall {
namespace {

class ScreenCanvasTest : public ::testing::Test {
  protected:
    ScreenCanvasTest() {
        screen = &world.AddService<Screen>();
        Object& canvasObject = world.scene.CreateObject("Canvas");
        canvas = &canvasObject.AddComponent<Canvas>();
    }

    // A screen element under the canvas whose scene position is `local` from `anchor`.
    RectTransform& Element(const char* name, Vec2 anchor, Vec3 local) {
        Object& object = world.scene.CreateObject(name, &canvas->GetTransform());
        object.GetTransform().SetLocalPosition(local);
        auto& rect = object.AddComponent<RectTransform>();
        rect.SetAnchor(anchor);
        object.AddComponent<Text>();
        return rect;
    }

    test::TestWorld world;
    Screen* screen = nullptr;
    Canvas* canvas = nullptr;
};

// Offsets from anchors and sizes are reference pixels (540 x 960): on a screen of twice the
// pixels the HUD is twice as big and as far from the edges, so it looks the same.
TEST_F(ScreenCanvasTest, AnchoredElementsScaleWithTheScreenAndMovedOnesStayWhereTheyWerePut) {
    RectTransform& cash = Element("Cash", {0.5f, 1.0f}, {0.0f, -60.0f, 0.0f});
    RectTransform& corner = Element("Corner", {1.0f, 0.0f}, {-20.0f, 20.0f, 0.0f});
    RectTransform& indicator = Element("Indicator", {0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    world.Start();
    EXPECT_EQ(cash.ScreenPosition(), (Vec2{270.0f, 900.0f}));
    EXPECT_EQ(corner.ScreenPosition(), (Vec2{520.0f, 20.0f}));
    const float width = cash.ScreenMax().x - cash.ScreenMin().x;

    // A game component puts the indicator at a projected point: it is drawn there.
    indicator.GetTransform().SetPosition({123.0f, 456.0f, 0.0f});
    screen->SetSize(1080, 1920);
    EXPECT_EQ(cash.ScreenPosition(), (Vec2{540.0f, 1800.0f}));
    EXPECT_EQ(corner.ScreenPosition(), (Vec2{1040.0f, 40.0f}));
    EXPECT_FLOAT_EQ(cash.ScreenMax().x - cash.ScreenMin().x, 2.0f * width);
    indicator.GetTransform().SetPosition({123.0f, 456.0f, 0.0f});
    EXPECT_EQ(indicator.ScreenPosition(), (Vec2{123.0f, 456.0f}));

    // A copy of a laid-out element sits where the original does, not shifted again.
    Object& copy = world.scene.Copy(cash.GetObject(), &canvas->GetTransform());
    EXPECT_EQ(copy.GetComponent<RectTransform>()->ScreenPosition(), (Vec2{540.0f, 1800.0f}));
    screen->SetSize(540, 960);
    EXPECT_EQ(copy.GetComponent<RectTransform>()->ScreenPosition(), (Vec2{270.0f, 900.0f}));
    world.scene.Destroy(copy);
    world.Step();
    // A wider screen fits its height: the scale is 1000 / 960, the offset 60 of those.
    screen->SetSize(600, 1000);
    EXPECT_NEAR(cash.ScreenPosition().x, 300.0f, 1e-3f);
    EXPECT_NEAR(cash.ScreenPosition().y, 1000.0f - 60.0f * 1000.0f / 960.0f, 1e-3f);
}

TEST_F(ScreenCanvasTest, TheRectangleFollowsPivotSizeAndScale) {
    RectTransform& panel = Element("Panel", {0.0f, 0.0f}, {100.0f, 200.0f, 0.0f});
    panel.SetSize({40.0f, 20.0f});
    panel.SetPivot({0.0f, 1.0f});
    panel.GetTransform().SetLocalScale({2.0f, 2.0f, 1.0f});
    world.Start();
    EXPECT_EQ(panel.ScreenMin(), (Vec2{100.0f, 160.0f}));
    EXPECT_EQ(panel.ScreenMax(), (Vec2{180.0f, 200.0f}));
}

TEST(ParticleEffectTest, PlayRunsForItsDurationAndCanBeReplayedByName) {
    test::TestWorld world;
    Object& object = world.scene.CreateObject("Sparkle");
    auto& effect = object.AddComponent<ParticleEffect>();
    world.Start();
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_LT(effect.TimeSincePlay(), 0.0f);
    effect.CallOperation("Play");
    world.RunSeconds(0.25);
    EXPECT_TRUE(effect.IsPlaying());
    EXPECT_NEAR(effect.TimeSincePlay(), 0.25f, 1e-4f);
    world.RunSeconds(0.3);  // default duration 0.5 s
    EXPECT_FALSE(effect.IsPlaying());
    effect.Play();
    EXPECT_TRUE(effect.IsPlaying());
    effect.Stop();
    EXPECT_FALSE(effect.IsPlaying());
}

}  // namespace
}  // namespace pinfall
