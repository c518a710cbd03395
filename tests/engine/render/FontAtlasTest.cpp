#include "engine/render/FontAtlas.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pinfall {
namespace {

std::unique_ptr<FontAtlas> LoadDefault() {
    std::string error;
    auto atlas = FontAtlas::Load(FontAtlas::FindDefaultFontFile(), error);
    EXPECT_NE(atlas, nullptr) << error;
    return atlas;
}

TEST(FontAtlas, MissingFontSaysWhatToInstall) {
    std::string error;
    EXPECT_EQ(FontAtlas::Load("", error), nullptr);
    EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
    EXPECT_EQ(FontAtlas::Load("/nonexistent/font.ttf", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
}

TEST(FontAtlas, BakesEachSizeAtItsOwnResolution) {
    auto atlas = LoadDefault();
    ASSERT_NE(atlas, nullptr);
    const BakedFont& small = atlas->At(16);
    const BakedFont& large = atlas->At(64);
    EXPECT_EQ(atlas->BakedSizes(), 2u);
    EXPECT_NEAR(small.ascent + small.descent, 16.0f, 0.5f);
    EXPECT_NEAR(large.ascent + large.descent, 64.0f, 0.5f);
    // Widths scale with the size and grow with the text.
    const float w16 = atlas->Width("$125", 16);
    const float w64 = atlas->Width("$125", 64);
    EXPECT_NEAR(w64 / w16, 4.0f, 0.3f);
    EXPECT_GT(atlas->Width("STRIKE!", 32), atlas->Width("READY", 32));
    // Asking again reuses the baked sizes (16, 64 and 32 so far).
    atlas->At(16);
    atlas->Width("READY", 64);
    EXPECT_EQ(atlas->BakedSizes(), 3u);
}

TEST(FontAtlas, LayoutPlacesGlyphsOnTheBaselineLeftToRight) {
    auto atlas = LoadDefault();
    ASSERT_NE(atlas, nullptr);
    std::vector<GlyphQuad> quads;
    atlas->Layout("A b", 32, {100, 200}, quads);
    ASSERT_EQ(quads.size(), 2u) << "the space has no quad";
    EXPECT_GE(quads[0].min.x, 99.0f);
    EXPECT_GT(quads[1].min.x, quads[0].max.x);
    // Capital A stands on the baseline (y up) and rises about the cap height.
    EXPECT_NEAR(quads[0].min.y, 200.0f, 1.0f);
    EXPECT_GT(quads[0].max.y, 220.0f);
    // Glyphs are drawn one texel per pixel: the quad's size matches its atlas rectangle.
    const BakedFont& font = atlas->At(32);
    for (const GlyphQuad& q : quads) {
        EXPECT_NEAR((q.max.x - q.min.x), (q.uvMax.x - q.uvMin.x) * font.atlasWidth, 0.01f);
        EXPECT_NEAR((q.max.y - q.min.y), (q.uvMin.y - q.uvMax.y) * font.atlasHeight, 0.01f);
    }
    // Characters outside the atlas show as '?', not as nothing.
    quads.clear();
    atlas->Layout("\xC3\xA9", 32, {0, 0}, quads);
    EXPECT_EQ(quads.size(), 2u);
}

}  // namespace
}  // namespace pinfall
