/*
 * Turns text into glyph quads from bitmaps baked on demand. Load keeps the whole font file in
 * memory, because At reads it again for each new pixel size. At bakes a size once and keeps it in
 * `baked_`; Width, Place and Layout all go through it, so any of them may bake. A caller passes
 * Place's `bake`, not the size it asked for, to Layout, and applies `scale` to the result itself.
 */
#include "engine/render/FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace pinfall {

namespace {
constexpr int kFirstChar = 32;
constexpr int kCharCount = 95;  // ' ' to '~'

// The glyph records are stored as raw bytes, which keeps stb's types out of the header; At makes
// room for kCharCount of them.
const stbtt_packedchar* Packed(const BakedFont& font) {
    return reinterpret_cast<const stbtt_packedchar*>(font.packedChars.data());
}

// The unsigned cast keeps bytes above 127 from turning negative. 'A' (65) gives 33; a two-byte
// UTF-8 character gives two '?', since each byte is looked up alone.
int GlyphIndex(char c) {
    const int code = static_cast<unsigned char>(c);
    return (code >= kFirstChar && code < kFirstChar + kCharCount) ? code - kFirstChar
                                                                  : '?' - kFirstChar;
}
}  // namespace

std::string FontAtlas::FindDefaultFontFile() {
    const char* candidates[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    for (const char* path : candidates) {
        if (std::ifstream(path, std::ios::binary)) {
            return path;
        }
    }
    return {};
}

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::string& path, std::string& error) {
    if (path.empty()) {
        error =
            "the DejaVu Sans font is missing (looked in /usr/share/fonts/truetype/dejavu/); "
            "install Debian's fonts-dejavu-core";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the font file " + path;
        return nullptr;
    }
    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    atlas->fontFile_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    // The empty test comes first so that stb is not handed a buffer without data.
    if (atlas->fontFile_.empty() ||
        stbtt_InitFont(&info, atlas->fontFile_.data(),
                       stbtt_GetFontOffsetForIndex(atlas->fontFile_.data(), 0)) == 0) {
        error = "the font file " + path + " is not a TrueType font";
        return nullptr;
    }
    return atlas;
}

int FontAtlas::BakeSize(float pixels) {
    const int p = static_cast<int>(std::lround(std::clamp(pixels, 6.0f, 256.0f)));
    // The step grows with the size, so neighbouring sizes share an atlas: 31 bakes at 32, 50 at 52
    // and 100 at 104. The largest, 256, is a multiple of 8 and stays 256, within At's clamp.
    const int step = p <= 24 ? 1 : (p <= 48 ? 2 : (p <= 96 ? 4 : 8));
    return (p + step / 2) / step * step;
}

FontAtlas::LinePlacement FontAtlas::Place(std::string_view text, float pixels, Vec2 at,
                                          Text::Alignment align) {
    LinePlacement line;
    line.bake = BakeSize(pixels);
    line.scale = pixels / static_cast<float>(line.bake);
    const BakedFont& font = At(line.bake);
    line.width = Width(text, line.bake) * line.scale;
    line.left = at.x;
    if (align == Text::Alignment::Center) {
        line.left -= line.width * 0.5f;
    } else if (align == Text::Alignment::Right) {
        line.left -= line.width;
    }
    // Centres the span from descent to ascent on `at.y`. With ascent 15, descent 5 and scale 1 the
    // baseline lies 5 below `at.y`, and the line reaches 10 either way.
    line.baseline = at.y - (font.ascent - font.descent) * 0.5f * line.scale;
    return line;
}

// The returned reference stays good while other sizes are baked, since a std::map does not move
// its elements on insertion.
const BakedFont& FontAtlas::At(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 6, 256);
    if (auto it = baked_.find(pixelSize); it != baked_.end()) {
        return it->second;
    }
    BakedFont font;
    font.pixelSize = pixelSize;
    font.packedChars.resize(sizeof(stbtt_packedchar) * kCharCount);
    // The smallest square atlas that holds every glyph with a pixel of padding.
    for (int side = 128;; side *= 2) {
        font.atlasWidth = side;
        font.atlasHeight = side;
        // Each try starts from a cleared bitmap, so nothing drawn by a failed smaller one remains.
        font.atlas.assign(static_cast<std::size_t>(side) * side, 0);
        stbtt_pack_context pack{};
        stbtt_PackBegin(&pack, font.atlas.data(), side, side, 0, 1, nullptr);
        stbtt_PackSetOversampling(&pack, 1, 1);
        const int ok = stbtt_PackFontRange(
            &pack, fontFile_.data(), 0, static_cast<float>(pixelSize), kFirstChar, kCharCount,
            reinterpret_cast<stbtt_packedchar*>(font.packedChars.data()));
        stbtt_PackEnd(&pack);
        if (ok != 0 || side >= 4096) {
            break;
        }
    }
    stbtt_fontinfo info{};
    stbtt_InitFont(&info, fontFile_.data(), stbtt_GetFontOffsetForIndex(fontFile_.data(), 0));
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
    font.ascent = static_cast<float>(ascent) * scale;
    // The font's descent is negative below the baseline; the sign is turned to match BakedFont.
    font.descent = static_cast<float>(-descent) * scale;
    return baked_.emplace(pixelSize, std::move(font)).first->second;
}

float FontAtlas::Width(std::string_view text, int pixelSize) {
    const BakedFont& font = At(pixelSize);
    float width = 0.0f;
    for (char c : text) {
        // Adds unrounded advances without kerning, the same steps by which Layout moves its pen.
        width += Packed(font)[GlyphIndex(c)].xadvance;
    }
    return width;
}

void FontAtlas::Layout(std::string_view text, int pixelSize, Vec2 origin,
                       std::vector<GlyphQuad>& out) {
    const BakedFont& font = At(pixelSize);
    float x = std::round(origin.x);
    float y = 0.0f;  // the baker works with y down from the baseline
    for (char c : text) {
        stbtt_aligned_quad q;
        // Moves `x` on by the glyph's advance. The final 1 snaps the quad to whole pixels but
        // leaves `x` fractional, so rounding errors do not add up along the line.
        stbtt_GetPackedQuad(Packed(font), font.atlasWidth, font.atlasHeight, GlyphIndex(c), &x, &y,
                            &q, 1);
        if (q.x1 <= q.x0 || q.y1 <= q.y0) {
            continue;  // a space
        }
        // Whole-pixel positions, so glyphs map one texel to one pixel.
        const float top = std::round(origin.y) - q.y0;
        // Flips stb's y-down quad. With origin.y 100, y0 -12 and y1 3, the glyph runs from 97 to
        // 112; t1, the bitmap's lower edge, therefore goes with `min`.
        out.push_back({{q.x0, top - (q.y1 - q.y0)}, {q.x1, top}, {q.s0, q.t1}, {q.s1, q.t0}});
    }
}

}  // namespace pinfall
