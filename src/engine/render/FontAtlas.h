#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Text.h"

namespace pinfall {

// One glyph's rectangle on the screen (pixels, y up) and in the atlas (texture 0..1).
struct GlyphQuad {
    Vec2 min;
    Vec2 max;
    Vec2 uvMin;
    Vec2 uvMax;
};

// The printable ASCII glyphs of one font baked at one pixel size into a one-channel bitmap.
struct BakedFont {
    int pixelSize = 0;
    int atlasWidth = 0;
    int atlasHeight = 0;
    std::vector<std::uint8_t> atlas;
    float ascent = 0.0f;                    // pixels above the baseline
    float descent = 0.0f;                   // pixels below it (positive)
    std::vector<std::uint8_t> packedChars;  // the baker's per-glyph records
};

// The game's text font (DejaVu Sans), baked at each pixel size text is drawn at, so text is
// crisp at every size: glyphs are sampled at their own resolution, never scaled up.
class FontAtlas {
  public:
    // The DejaVu Sans file of Debian's fonts-dejavu-core, or empty when it is not installed.
    static std::string FindDefaultFontFile();
    // Loads the font file; on failure returns null with `error` saying what to install.
    static std::unique_ptr<FontAtlas> Load(const std::string& path, std::string& error);

    // The pixel size a text asked at `pixels` is baked at: close to the asked size so glyphs
    // are drawn at (or within a few percent of) their own resolution, from a small set so
    // sizes that animate do not bake an atlas each.
    static int BakeSize(float pixels);
    // The font baked at `pixelSize` (clamped to 6..256), baked on first use.
    const BakedFont& At(int pixelSize);
    // Sizes baked so far.
    std::size_t BakedSizes() const { return baked_.size(); }

    // The advance width of `text` at `pixelSize`.
    float Width(std::string_view text, int pixelSize);

    // Where one line of text asked at some pixel size goes: the size it is baked at, the
    // scale from that to the asked size, and its left end, width and baseline on the screen.
    struct LinePlacement {
        int bake = 0;
        float scale = 1.0f;
        float left = 0.0f;
        float width = 0.0f;
        float baseline = 0.0f;
    };
    // The placement of `text` at `pixels` around `at`: its left end, middle or right end at
    // `at.x` as `align` says, its middle at `at.y` (y up).
    LinePlacement Place(std::string_view text, float pixels, Vec2 at, Text::Alignment align);
    // Appends the glyph quads of `text` with its baseline starting at `origin` (y up).
    // Characters outside printable ASCII show as '?'.
    void Layout(std::string_view text, int pixelSize, Vec2 origin, std::vector<GlyphQuad>& out);

  private:
    FontAtlas() = default;
    std::vector<std::uint8_t> fontFile_;
    std::map<int, BakedFont> baked_;
};

}  // namespace pinfall
