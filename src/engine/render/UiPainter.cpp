/*
 * Turns texts, images and plain shapes into triangles in one shared list, ui_, and hands it to GL
 * when the next triangles need another texture. A frame runs BeginFrame, the Add calls that queue
 * components, DrawWorldTexts, then BeginScreen, the screen painting and EndScreen. A batch has a
 * single texture, boundTexture_, so that may change only once the batch is drawn. Init has to
 * succeed first, since the font is used without a check, and queued components are held by pointer
 * and must outlive the drawing.
 */
#include "engine/render/UiPainter.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/EmbeddedShaders.h"
#include "engine/render/TextOutline.h"
#include "platform/core/FloatMaths.h"
#include "platform/core/Object.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WorldText.h"

namespace pinfall {

namespace {

constexpr float kPi = 3.14159265f;

int BakeSize(float pixels) {
    return FontAtlas::BakeSize(pixels);
}

}  // namespace

UiPainter::~UiPainter() {
    glDeleteBuffers(1, &uiBuffer_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteTextures(1, &whiteTexture_);
    for (auto& [size, texture] : fontTextures_) {
        glDeleteTextures(1, &texture);
    }
}

bool UiPainter::Init(const char* versionLine, std::string& error) {
    font_ = FontAtlas::Load(FontAtlas::FindDefaultFontFile(), error);
    if (font_ == nullptr) {
        return false;
    }
    const char* screenVertex = FindEmbeddedShader("screen.vert", error);
    const char* worldVertex = FindEmbeddedShader("world-text.vert", error);
    const char* uiFragment = FindEmbeddedShader("ui.frag", error);
    if (screenVertex == nullptr || worldVertex == nullptr || uiFragment == nullptr ||
        !screen_.Build("screen", versionLine, screenVertex, uiFragment, error) ||
        !world_.Build("world text", versionLine, worldVertex, uiFragment, error)) {
        return false;
    }
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiBuffer_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    // Position, texture coordinates and colour, as laid out in UiVertex. The array object
    // remembers the buffer, not its storage, so FlushUi can enlarge it without repeating this.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    // A single white texel stands in for a glyph atlas, so flat shapes go through the same shader
    // as text.
    const std::uint8_t white = 255;
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

void UiPainter::BeginFrame() {
    screenElements_.clear();
    worldTexts_.clear();
}

void UiPainter::AddScreenElement(int sortOrder, const Component& component, bool isText) {
    screenElements_.push_back({sortOrder, component.Sequence(), &component, isText});
}

void UiPainter::AddWorldText(const WorldText& text) {
    worldTexts_.push_back(&text);
}

// Makes a texture the first time a baked size is asked for and keeps it until the destructor. GL's
// binding changes here but boundTexture_ does not; FlushUi binds that again before drawing.
unsigned UiPainter::FontTexture(int pixelSize) {
    if (auto it = fontTextures_.find(pixelSize); it != fontTextures_.end()) {
        return it->second;
    }
    const BakedFont& font = font_->At(pixelSize);
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Atlas rows are packed single bytes. Under GL's default alignment of 4, a width of 130 would
    // be read as 132 bytes a row, skewing the glyphs.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth, font.atlasHeight, 0, GL_RED,
                 GL_UNSIGNED_BYTE, font.atlas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    fontTextures_.emplace(pixelSize, texture);
    return texture;
}

// Call this before pushing vertices: the flush must still see the old boundTexture_. It draws with
// screen_, so DrawWorldTexts makes its own check instead.
void UiPainter::UseTexture(unsigned texture) {
    if (texture != boundTexture_ && !ui_.empty()) {
        // The batch so far belongs to the previous texture.
        FlushUi(screen_);
    }
    boundTexture_ = texture;
}

void UiPainter::FlushUi(const ShaderProgram& program) {
    if (ui_.empty()) {
        return;
    }
    state_.UseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, boundTexture_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    // At least doubles: from room for 600, a batch of 700 gets 1200 and one of 2000 gets 2000. The
    // old contents are lost, but the whole batch is uploaded next.
    if (ui_.size() > uiCapacity_) {
        uiCapacity_ = std::max(ui_.size(), uiCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiCapacity_ * sizeof(UiVertex)),
                     nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ui_.size() * sizeof(UiVertex)),
                    ui_.data());
    ++state_.Stats().uploads;
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui_.size()));
    ++state_.Stats().drawCalls;
    state_.Stats().triangles += static_cast<int>(ui_.size() / 3);
    ui_.clear();
}

void UiPainter::DrawWorldTexts(const Camera& camera, const Mat4& viewProjection, int height) {
    if (worldTexts_.empty()) {
        return;
    }
    // Letters run along the camera's right and up axes, so a text's own rotation has no effect;
    // only its position and vertical scale count.
    const Transform& view = camera.GetTransform();
    const Vec3 eye = view.Position();
    const Vec3 forward = view.Forward();
    const Vec3 right = view.Right();
    const Vec3 up = view.Up();
    // At distance 1 the view is 2 * tan(fov / 2) units tall. For 960 pixels and 60 degrees that is
    // 1.155 units, about 831 pixels a unit; dividing by a text's distance gives the scale there.
    const float pixelsPerUnitAtOne =
        static_cast<float>(height) / (2.0f * Tan(camera.FieldOfView() * 0.5f * kDegToRad));
    state_.UseProgram(world_);
    glUniformMatrix4fv(world_.Uniform("uViewProjection"), 1, GL_FALSE, viewProjection.m);
    glDisable(GL_CULL_FACE);
    for (const WorldText* text : worldTexts_) {
        if (text->GetText().empty() || text->GetColor().a <= 0.0f) {
            continue;
        }
        const Transform& t = text->GetTransform();
        const Vec3 centre = t.Position();
        // Perspective shrinks things by depth along the view direction, not by straight-line
        // distance. Skipping texts up to the near plane also keeps zero and negative depths out of
        // the division below.
        const float distance = Dot(centre - eye, forward);
        if (distance <= camera.NearClip()) {
            continue;
        }
        const float worldHeight = text->FontSize() * t.LossyScale().y;
        // The height on screen picks the atlas: 0.5 units at distance 10, with 831 pixels a unit,
        // asks for about 42. The limits affect sharpness only, since `unit` scales baked pixels
        // back to the wanted world height.
        const int bake =
            BakeSize(std::clamp(worldHeight * pixelsPerUnitAtOne / distance, 12.0f, 128.0f));
        const float unit = worldHeight / static_cast<float>(bake);
        const BakedFont& font = font_->At(bake);
        const float width = font_->Width(text->GetText(), bake);
        glyphs_.clear();
        // Centres the line on the text's position. With an ascent of 30 and a descent of 10, the
        // baseline starts 10 baked pixels below the centre.
        font_->Layout(text->GetText(), bake, {-width * 0.5f, -(font.ascent - font.descent) * 0.5f},
                      glyphs_);
        const unsigned texture = FontTexture(bake);
        // UseTexture would draw these world positions with the screen program, so the flush is
        // done here with world_.
        if (texture != boundTexture_ && !ui_.empty()) {
            FlushUi(world_);
        }
        boundTexture_ = texture;
        const Color color = text->GetColor();
        const auto emit = [&](Vec2 offset, Color c) {
            for (const GlyphQuad& q : glyphs_) {
                const auto corner = [&](float x, float y, float u, float v) {
                    const Vec3 p =
                        centre + right * ((x + offset.x) * unit) + up * ((y + offset.y) * unit);
                    ui_.push_back({p.x, p.y, p.z, u, v, c});
                };
                corner(q.min.x, q.min.y, q.uvMin.x, q.uvMin.y);
                corner(q.max.x, q.min.y, q.uvMax.x, q.uvMin.y);
                corner(q.max.x, q.max.y, q.uvMax.x, q.uvMax.y);
                corner(q.min.x, q.min.y, q.uvMin.x, q.uvMin.y);
                corner(q.max.x, q.max.y, q.uvMax.x, q.uvMax.y);
                corner(q.min.x, q.max.y, q.uvMin.x, q.uvMax.y);
            }
        };
        // Ringed like the screen texts, so a counter reads against a pale wall.
        const float rim = TextOutline::WorldRim(bake);
        const Color rimColor = TextOutline::For(color);
        // Eight copies 45 degrees apart, then the fill: nine stamps of six vertices, so 54 for
        // each glyph.
        for (int i = 0; i < 8; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / 8.0f;
            emit({rim * Cos(a), rim * Sin(a)}, rimColor);
        }
        emit({0, 0}, color);
        ++state_.Stats().texts;
    }
    // The last text's glyphs are still waiting, and BeginScreen would throw them away.
    FlushUi(world_);
}

void UiPainter::AddQuad(Vec2 min, Vec2 max, Color color) {
    UseTexture(whiteTexture_);
    const auto v = [&](float x, float y) { ui_.push_back({x, y, 0, 0.5f, 0.5f, color}); };
    v(min.x, min.y);
    v(max.x, min.y);
    v(max.x, max.y);
    v(min.x, min.y);
    v(max.x, max.y);
    v(min.x, max.y);
}

// Either winding will do, as BeginScreen turns culling off; AddRing winds its disc and its ring
// opposite ways.
void UiPainter::AddTriangle(Vec2 a, Vec2 b, Vec2 c, Color color) {
    UseTexture(whiteTexture_);
    ui_.push_back({a.x, a.y, 0, 0.5f, 0.5f, color});
    ui_.push_back({b.x, b.y, 0, 0.5f, 0.5f, color});
    ui_.push_back({c.x, c.y, 0, 0.5f, 0.5f, color});
}

// Forty slices of 9 degrees, each two triangles between the radii, or one from the centre when
// `inner` is zero or less.
void UiPainter::AddRing(Vec2 centre, float inner, float outer, Color color) {
    constexpr int kSegments = 40;
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / kSegments;
        const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kSegments;
        const Vec2 d0{Cos(a0), Sin(a0)};
        const Vec2 d1{Cos(a1), Sin(a1)};
        if (inner <= 0.0f) {
            AddTriangle(centre, centre + d1 * outer, centre + d0 * outer, color);
            continue;
        }
        AddTriangle(centre + d0 * inner, centre + d0 * outer, centre + d1 * outer, color);
        AddTriangle(centre + d0 * inner, centre + d1 * outer, centre + d1 * inner, color);
    }
}

void UiPainter::AddScreenText(std::string_view text, float pixelSize, Vec2 at,
                              Text::Alignment align, Color color, bool outline) {
    if (text.empty() || color.a <= 0.0f || pixelSize <= 0.0f) {
        return;
    }
    // The line is laid out at its baked size, then scaled and moved by `emit`. glyphs_ is scratch
    // space shared with the world texts and is overwritten by the next text.
    const FontAtlas::LinePlacement line = font_->Place(text, pixelSize, at, align);
    const float scale = line.scale;
    glyphs_.clear();
    font_->Layout(text, line.bake, {0, 0}, glyphs_);
    UseTexture(FontTexture(line.bake));
    // Whole pixels keep glyphs sharp when the text is drawn at its baked size.
    const float ox = std::round(line.left);
    const float oy = std::round(line.baseline);
    // `offset` is in screen pixels and is not scaled, unlike the one for world texts, which is in
    // baked pixels.
    const auto emit = [&](Vec2 offset, Color c) {
        for (const GlyphQuad& q : glyphs_) {
            const float x0 = ox + offset.x + q.min.x * scale;
            const float x1 = ox + offset.x + q.max.x * scale;
            const float y0 = oy + offset.y + q.min.y * scale;
            const float y1 = oy + offset.y + q.max.y * scale;
            ui_.push_back({x0, y0, 0, q.uvMin.x, q.uvMin.y, c});
            ui_.push_back({x1, y0, 0, q.uvMax.x, q.uvMin.y, c});
            ui_.push_back({x1, y1, 0, q.uvMax.x, q.uvMax.y, c});
            ui_.push_back({x0, y0, 0, q.uvMin.x, q.uvMin.y, c});
            ui_.push_back({x1, y1, 0, q.uvMax.x, q.uvMax.y, c});
            ui_.push_back({x0, y1, 0, q.uvMin.x, q.uvMax.y, c});
        }
    };
    if (outline) {
        // The glyphs stamped around in the outline colour: a rim of about a tenth of the
        // text's height (2 pixels at least), whatever lies behind it.
        const float r = TextOutline::ScreenRim(pixelSize);
        const Color rim = TextOutline::For(color);
        // Twelve copies 30 degrees apart. The fill goes last because, with depth testing off,
        // later triangles cover earlier ones.
        for (int i = 0; i < 12; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / 12.0f;
            emit({r * Cos(a), r * Sin(a)}, rim);
        }
    }
    emit({0, 0}, color);
    ++state_.Stats().texts;
}

// isText alone decides the cast, so a wrong flag given to AddScreenElement would read the
// component as another type.
void UiPainter::DrawScreenElement(const ScreenElement& element, float uiScale) {
    const Transform& t = element.component->GetTransform();
    const Vec3 p = t.Position();
    const Vec3 scale = t.LossyScale();
    const auto* rect = element.component->GetObject().GetComponent<RectTransform>();
    if (element.isText) {
        const auto& text = static_cast<const Text&>(*element.component);
        float size = text.FontSize() * scale.y;
        if (rect != nullptr && !text.GetText().empty()) {
            // A long text shrinks to fit its rectangle rather than run off its panel.
            const float room = rect->Size().x * scale.x;
            // Measured at the baked size, then rescaled to `size`. A text of size 40 that is 300
            // wide with 200 of room drops to 26.7; a rectangle without width leaves the size
            // alone.
            const float width = font_->Width(text.GetText(), BakeSize(size)) *
                                (size / static_cast<float>(BakeSize(size)));
            if (width > room && room > 0.0f) {
                size *= room / width;
            }
        }
        AddScreenText(text.GetText(), size, {p.x, p.y}, text.GetAlignment(), text.GetColor(), true);
        return;
    }
    const auto& image = static_cast<const Image&>(*element.component);
    const Color color = image.GetColor();
    if (color.a <= 0.0f) {
        return;
    }
    const Vec2 half{image.Size().x * scale.x * 0.5f, image.Size().y * scale.y * 0.5f};
    const Vec2 c{p.x, p.y};
    const float rim = std::max(1.5f, 2.5f * uiScale);
    if (image.Sprite() == "cash") {
        // A banknote: green paper, a lighter band, a "$" in the middle, a dark rim.
        const Color paper{0.22f * color.r, 0.62f * color.g, 0.28f * color.b, color.a};
        const Color band{0.55f * color.r, 0.85f * color.g, 0.55f * color.b, color.a};
        AddQuad(c - half - Vec2{rim, rim}, c + half + Vec2{rim, rim},
                {0.05f, 0.05f, 0.07f, color.a});
        AddQuad(c - half, c + half, paper);
        AddQuad(c - Vec2{half.x * 0.8f, half.y * 0.6f}, c + Vec2{half.x * 0.8f, half.y * 0.6f},
                band);
        // A note 50 pixels tall has a half.y of 25 and gets a sign of size 35. Changing to the
        // font's texture draws the three quads first, so the sign lands on top.
        AddScreenText("$", half.y * 1.4f, c, Text::Alignment::Center, paper, false);
    } else if (image.Sprite() == "arrow") {
        // An arrow pointing along the image's up, turned by its roll, with a dark rim.
        const float roll = t.EulerAngles().z * kDegToRad;
        const float cs = Cos(roll);
        const float sn = Sin(roll);
        const auto arrow = [&](Vec2 grow, Color fill) {
            // `x` and `y` run from -1 to 1 across the image and are stretched before turning, so
            // the shape does not skew. A roll of 90 degrees takes the tip (0, 1) to the left of
            // the centre.
            const auto at = [&](float x, float y) {
                const float px = x * (half.x + grow.x);
                const float py = y * (half.y + grow.y);
                return Vec2{c.x + px * cs - py * sn, c.y + px * sn + py * cs};
            };
            AddTriangle(at(-1.0f, 0.1f), at(1.0f, 0.1f), at(0.0f, 1.0f), fill);
            AddTriangle(at(-0.4f, -1.0f), at(0.4f, -1.0f), at(0.4f, 0.1f), fill);
            AddTriangle(at(-0.4f, -1.0f), at(0.4f, 0.1f), at(-0.4f, 0.1f), fill);
        };
        // The growth is multiplied by each corner's coordinates: a rim of 2.5 adds 4 pixels at the
        // tip but only 1.6 beside the shaft, whose x is 0.4.
        arrow({rim * 1.6f, rim * 1.6f}, {0.05f, 0.05f, 0.07f, color.a});
        arrow({0, 0}, color);
    } else {
        AddQuad(c - half, c + half, color);
    }
}

void UiPainter::BeginScreen(int width, int height) {
    // With depth testing off, paint order alone decides what shows. EndScreen turns neither this
    // nor culling back on.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    state_.UseProgram(screen_);
    glUniform2f(screen_.Uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(screen_.Uniform("uTexture"), 0);
    ui_.clear();
    boundTexture_ = whiteTexture_;
}

void UiPainter::DrawScreenElements(float uiScale) {
    // Stable, so equal orders keep their place: 1, 0, 1 is drawn as the 0, the first 1, the second
    // 1.
    std::stable_sort(
        screenElements_.begin(), screenElements_.end(),
        [](const ScreenElement& a, const ScreenElement& b) { return a.sortOrder < b.sortOrder; });
    for (const ScreenElement& element : screenElements_) {
        DrawScreenElement(element, uiScale);
    }
}

void UiPainter::DrawOverlay(const std::vector<std::string>& lines, int height) {
    const float size = std::max(14.0f, static_cast<float>(height) / 55.0f);
    const float lineHeight = size * 1.25f;
    float longest = 0.0f;
    for (const std::string& line : lines) {
        longest = std::max(longest, font_->Width(line, BakeSize(size)));
    }
    const float bottom = 8.0f;
    // Two lines at size 14 are 17.5 apart: `top` is 8 + 35 + 8 = 51, and they sit at 38.25 and
    // 20.75.
    const float top = bottom + lineHeight * static_cast<float>(lines.size()) + 8.0f;
    AddQuad({4.0f, bottom - 4.0f}, {16.0f + longest, top}, {0.0f, 0.0f, 0.0f, 0.7f});
    float y = top - lineHeight * 0.5f - 4.0f;
    for (const std::string& line : lines) {
        AddScreenText(line, size, {10.0f, y}, Text::Alignment::Left, {0.9f, 1.0f, 0.6f, 1.0f},
                      false);
        y -= lineHeight;
    }
}

void UiPainter::EndScreen() {
    // No texture change follows the last shapes to push them out, and they must be drawn while
    // blending is still on.
    FlushUi(screen_);
    glDisable(GL_BLEND);
}

}  // namespace pinfall
