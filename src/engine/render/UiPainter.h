#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/DrawState.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/ShaderProgram.h"
#include "platform/core/Math.h"
#include "platform/ui/Text.h"

namespace pinfall {

class Camera;
class Component;
class WorldText;

// Paints the flat things over the scene: the screen canvas's texts and images in canvas
// order, the world texts facing the camera, shapes and texts for whoever draws over the
// screen (the touch guides), and the statistics overlay. Everything goes into one vertex
// batch, drawn whenever the texture changes. Needs a current GL context.
class UiPainter {
  public:
    explicit UiPainter(DrawState& state) : state_(state) {}
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;
    ~UiPainter();

    // Loads the font and builds the shaders and buffers; on failure returns false with
    // `error` saying why.
    bool Init(const char* versionLine, std::string& error);

    // Forgets the last frame's screen elements and world texts.
    void BeginFrame();
    // A text (`isText`) or an image of the screen canvas, drawn by `sortOrder`, then in the
    // order given.
    void AddScreenElement(int sortOrder, const Component& component, bool isText);
    // A world text, drawn facing the camera by DrawWorldTexts.
    void AddWorldText(const WorldText& text);

    // The world texts, facing `camera` and sized for a screen `height` pixels tall, into
    // the bound framebuffer's depth-tested scene.
    void DrawWorldTexts(const Camera& camera, const Mat4& viewProjection, int height);

    // Screen painting, between BeginScreen and EndScreen: pixel positions on a screen of
    // `width` x `height`, origin bottom-left.
    void BeginScreen(int width, int height);
    // The screen canvas's elements, sorted, at the screen's `uiScale` (see Screen).
    void DrawScreenElements(float uiScale);
    // `lines` bottom-left in a dark box, clear of the HUD along the top.
    void DrawOverlay(const std::vector<std::string>& lines, int height);
    // Draws what is still batched and leaves blending off.
    void EndScreen();

    // A line of text; with `outline`, ringed in black or white, whichever contrasts more.
    void AddScreenText(std::string_view text, float pixelSize, Vec2 at, Text::Alignment align,
                       Color color, bool outline);
    void AddQuad(Vec2 min, Vec2 max, Color color);
    void AddTriangle(Vec2 a, Vec2 b, Vec2 c, Color color);
    // A ring between radii `inner` and `outer` (a disc when `inner` is 0).
    void AddRing(Vec2 centre, float inner, float outer, Color color);

  private:
    // One vertex of the screen canvas and of world texts.
    struct UiVertex {
        float x, y, z;
        float u, v;
        Color color;
    };
    // A screen element waiting to be drawn, in canvas order.
    struct ScreenElement {
        int sortOrder;
        std::uint64_t sequence;
        const Component* component;
        bool isText;
    };

    void DrawScreenElement(const ScreenElement& element, float uiScale);
    void UseTexture(unsigned texture);
    void FlushUi(const ShaderProgram& program);
    unsigned FontTexture(int pixelSize);

    DrawState& state_;
    std::unique_ptr<FontAtlas> font_;
    ShaderProgram screen_;
    ShaderProgram world_;
    unsigned uiVao_ = 0;
    unsigned uiBuffer_ = 0;
    std::size_t uiCapacity_ = 0;
    unsigned whiteTexture_ = 0;
    unsigned boundTexture_ = 0;
    std::map<int, unsigned> fontTextures_;
    std::vector<UiVertex> ui_;
    std::vector<GlyphQuad> glyphs_;
    std::vector<ScreenElement> screenElements_;
    std::vector<const WorldText*> worldTexts_;
};

}  // namespace pinfall
