#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot/Autopilot.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/TextOutline.h"
#include "game/economy/PaidZone.h"
#include "game/lane/Track.h"
#include "platform/core/FloatMaths.h"
#include "platform/core/Object.h"
#include "platform/ui/Camera.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldText.h"
#include "support/BusyAlley.h"
#include "support/CaseName.h"
#include "support/GameTestScene.h"
#include "support/Seeds.h"

namespace pinfall::test {
namespace {

// What a player must be able to read on a phone held upright: capitals and digits at least
// this many pixels tall at 540 x 960, each text standing out from its outline by at least
// the contrast ratio asked of body text.
constexpr float kLeastCapPixels = 16.0f;
constexpr float kLeastContrast = 4.5f;
// The pins, the point of the game, stand at least this tall on the first screen.
constexpr float kLeastPinPixels = 20.0f;

// A text as the painter lays it out on the screen: its box (the outline included), the
// height of its capitals and the two colours a player sees, the text's and its ring's.
struct TextOnScreen {
    std::string text;
    Vec2 min, max;
    float capPixels = 0.0f;
    Color fill, ring;
};

// Lays texts out as the painter does, with the same font.
class TextLayout {
  public:
    TextLayout() {
        std::string error;
        font_ = FontAtlas::Load(FontAtlas::FindDefaultFontFile(), error);
        error_ = error;
    }
    bool Loaded() const { return font_ != nullptr; }
    const std::string& Error() const { return error_; }

    // A text of `pixels` at `at` (vertically centred), aligned as `align` says.
    TextOnScreen Place(const std::string& text, float pixels, Vec2 at, Text::Alignment align,
                       float rim, Color color) {
        const FontAtlas::LinePlacement line = font_->Place(text, pixels, at, align);
        const int bake = line.bake;
        const float scale = line.scale;
        const BakedFont& baked = font_->At(bake);
        const float width = line.width;
        const float left = line.left;
        const float baseline = line.baseline;
        glyphs_.clear();
        font_->Layout("H", bake, {0.0f, 0.0f}, glyphs_);
        const float cap = glyphs_.empty() ? 0.0f : (glyphs_[0].max.y - glyphs_[0].min.y) * scale;
        return {text,
                {left - rim, baseline - baked.descent * scale - rim},
                {left + width + rim, baseline + baked.ascent * scale + rim},
                cap,
                color,
                TextOutline::For(color)};
    }

    // A screen text as the painter draws it: a long one shrinks to fit its rectangle.
    TextOnScreen Of(const Text& text) {
        const Transform& t = text.GetTransform();
        float pixels = text.FontSize() * t.LossyScale().y;
        if (const auto* rect = text.GetObject().GetComponent<RectTransform>()) {
            const float room = rect->Size().x * t.LossyScale().x;
            const int bake = FontAtlas::BakeSize(pixels);
            const float width =
                font_->Width(text.GetText(), bake) * (pixels / static_cast<float>(bake));
            if (width > room && room > 0.0f) {
                pixels *= room / width;
            }
        }
        return Place(text.GetText(), pixels, {t.Position().x, t.Position().y}, text.GetAlignment(),
                     TextOutline::ScreenRim(pixels), text.GetColor());
    }

    // A world text facing the camera, sized by its distance along the view as drawn; false
    // when it is behind the camera.
    bool Of(const WorldText& text, const Camera& camera, float screenHeight, TextOnScreen& out) {
        const Transform& view = camera.GetTransform();
        const Vec3 centre = text.GetTransform().Position();
        const float distance = Dot(centre - view.Position(), view.Forward());
        if (distance <= camera.NearClip()) {
            return false;
        }
        const float pixelsPerUnitAtOne =
            screenHeight / (2.0f * Tan(camera.FieldOfView() * 0.5f * 0.017453293f));
        const float pixels =
            text.FontSize() * text.GetTransform().LossyScale().y * pixelsPerUnitAtOne / distance;
        const Vec3 at = camera.WorldToScreenPoint(centre);
        const int bake = FontAtlas::BakeSize(std::clamp(pixels, 12.0f, 128.0f));
        const float rim = TextOutline::WorldRim(bake) * pixels / static_cast<float>(bake);
        out = Place(text.GetText(), pixels, {at.x, at.y}, Text::Alignment::Center, rim,
                    text.GetColor());
        return true;
    }

  private:
    std::unique_ptr<FontAtlas> font_;
    std::string error_;
    std::vector<GlyphQuad> glyphs_;
};

bool Drawn(const Component& text, const std::string& words, Color color) {
    return text.Enabled() && text.GetObject().ActiveInHierarchy() && !words.empty() &&
           color.a > 0.0f;
}

bool Touches(const TextOnScreen& t, Vec2 screen) {
    return t.max.x > 0.0f && t.min.x < screen.x && t.max.y > 0.0f && t.min.y < screen.y;
}

bool Inside(const TextOnScreen& t, Vec2 screen) {
    return t.min.x >= 0.0f && t.max.x <= screen.x && t.min.y >= 0.0f && t.max.y <= screen.y;
}

// Every text drawn on the screen at this moment that reaches into it: the screen canvas's
// and the world's.
std::vector<TextOnScreen> TextsOnScreen(GameTestScene& world, TextLayout& layout) {
    const Camera& camera = *Camera::Main(world.scene);
    const Vec2 screen = world.scene.Service<Screen>().Size();
    std::vector<TextOnScreen> texts;
    for (const Text* text : world.scene.FindAll<Text>()) {
        if (Drawn(*text, text->GetText(), text->GetColor())) {
            texts.push_back(layout.Of(*text));
        }
    }
    for (const WorldText* text : world.scene.FindAll<WorldText>()) {
        TextOnScreen placed;
        if (Drawn(*text, text->GetText(), text->GetColor()) &&
            layout.Of(*text, camera, screen.y, placed)) {
            texts.push_back(placed);
        }
    }
    std::erase_if(texts, [&](const TextOnScreen& t) { return !Touches(t, screen); });
    return texts;
}

// The shortest pin of the open lanes on the screen, in pixels from its foot to its crown.
float ShortestPinOnScreen(GameTestScene& world) {
    const Camera& camera = *Camera::Main(world.scene);
    const Vec2 screen = world.scene.Service<Screen>().Size();
    float shortest = 1e9f;
    for (const Track* lane : world.scene.FindAll<Track>()) {
        for (const Track::Pin& pin : lane->Pins()) {
            const Transform& t = pin.Rigidbody->GetTransform();
            const auto* visual = t.GetObject().GetComponent<MeshRenderer>();
            const float half = visual->Size().y * t.LossyScale().y * 0.5f;
            const Vec3 foot = camera.WorldToScreenPoint(t.Position() - t.Up() * half);
            const Vec3 crown = camera.WorldToScreenPoint(t.Position() + t.Up() * half);
            if (crown.y < 0.0f || crown.y > screen.y || crown.x < 0.0f || crown.x > screen.x) {
                continue;
            }
            shortest = std::min(shortest, std::hypot(crown.x - foot.x, crown.y - foot.y));
        }
    }
    return shortest;
}

struct ScreenSize {
    int width, height;
};

void PrintTo(const ScreenSize& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}

// The first screen a player sees, at the phone's size and at twice it: the pins stand tall
// enough to watch fall, and every text that reaches into the screen is whole on it (a price
// cut by the edge reads as another price).
using FirstScreen = ::testing::TestWithParam<ScreenSize>;

TEST_P(FirstScreen, ShowsThePinsTallAndEveryTextWhole) {
    TextLayout layout;
    ASSERT_TRUE(layout.Loaded()) << layout.Error();
    GameTestScene world(ShippedAlley(), true);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    world.scene.Service<Screen>().SetSize(GetParam().width, GetParam().height);
    world.Step();
    const Vec2 screen = world.scene.Service<Screen>().Size();
    const float scale = screen.y / 960.0f;
    const float pins = ShortestPinOnScreen(world) / scale;
    std::printf("[ first    ] shortest pin %.1f px at 540x960\n", pins);
    EXPECT_GE(pins, kLeastPinPixels);
    // What is on sale at the start (the first zone, the first lane's upgrade) shows its price.
    int prices = 0;
    for (const PaidZone* zone : world.scene.FindAll<PaidZone>()) {
        const Text* label = zone->CostText();
        if (zone->IsOpen() && label != nullptr && label->GetObject().ActiveInHierarchy()) {
            ++prices;
            EXPECT_TRUE(Inside(layout.Of(*label), screen))
                << zone->GetObject().Name() << "'s price " << label->GetText() << " is not whole";
        }
    }
    EXPECT_GE(prices, 2);
    for (const TextOnScreen& text : TextsOnScreen(world, layout)) {
        std::printf("[ first    ] \"%s\" from %.0f,%.0f to %.0f,%.0f\n", text.text.c_str(),
                    text.min.x, text.min.y, text.max.x, text.max.y);
        EXPECT_TRUE(Inside(text, screen))
            << "\"" << text.text << "\" runs off the screen: " << text.min.x << "," << text.min.y
            << " to " << text.max.x << "," << text.max.y;
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, FirstScreen,
                         ::testing::Values(ScreenSize{540, 960}, ScreenSize{1080, 1920}),
                         CaseName());

// Through the autopilot's half hour, looked at every few seconds: every text on the screen
// (prices, the lanes' counters and hints, rewards, the cash total) has capitals at least 16
// pixels tall and stands out from its ring by 4.5 to 1. A text fading in or out is left out
// of the contrast; its size still counts.
using ScreenTexts = ::testing::TestWithParam<Seed>;

TEST_P(ScreenTexts, ReadAtEveryMomentOfPlay) {
    TextLayout layout;
    ASSERT_TRUE(layout.Loaded()) << layout.Error();
    GameTestScene world(ShippedAlley(), true, GetParam().value);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    world.scene.Service<Screen>().SetSize(540, 960);
    Autopilot pilot(world.scene);
    world.loop.SetPointerSource(&pilot);
    float leastCap = 1e9f;
    float leastContrast = 1e9f;
    std::string smallest, palest;
    int looked = 0;
    for (double t = 0.0; t < 30.0 * 60.0; t += 3.7) {
        world.RunSeconds(3.7);
        for (const TextOnScreen& text : TextsOnScreen(world, layout)) {
            ++looked;
            if (text.capPixels < leastCap) {
                leastCap = text.capPixels;
                smallest = text.text;
            }
            if (text.fill.a >= 0.999f) {
                const float contrast = TextOutline::ContrastRatio(text.fill, text.ring);
                if (contrast < leastContrast) {
                    leastContrast = contrast;
                    palest = text.text;
                }
            }
        }
    }
    std::printf(
        "[ texts    ] %d looked at: smallest capitals %.1f px (\"%s\"), least contrast "
        "%.2f (\"%s\")\n",
        looked, leastCap, smallest.c_str(), leastContrast, palest.c_str());
    EXPECT_GE(leastCap, kLeastCapPixels) << "\"" << smallest << "\"";
    EXPECT_GE(leastContrast, kLeastContrast) << "\"" << palest << "\"";
}

// Three seeds: the texts are the level's, and the camera follows the same few walks.
constexpr Seed kTextSeeds[] = {{1}, {8}, {15}};
INSTANTIATE_TEST_SUITE_P(SpreadSeeds, ScreenTexts, ::testing::ValuesIn(kTextSeeds), CaseName());

}  // namespace
}  // namespace pinfall::test
