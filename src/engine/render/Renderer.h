#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/DrawState.h"
#include "engine/render/FigurePoser.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/PngFile.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShadowPass.h"
#include "engine/render/SightLines.h"
#include "engine/render/TouchGuides.h"
#include "engine/render/UiPainter.h"
#include "platform/core/Math.h"
#include "platform/ui/MeshRenderer.h"

namespace pinfall {

class Scene;
class Object;
class Animator;
struct ScreenPanel;

// How much the renderer draws beyond the plain picture; the defaults suit a phone-sized
// window on a software GL (see docs/window.md for what each costs).
struct RenderQuality {
    // How objects shade each other under the light. Floor: each object's shadow flattened
    // onto the floor (cheap, exact on the floor, none on other objects); Map: a shadow map,
    // so figures and boxes shade each other too; Auto: Map on a graphics card, Floor on a
    // software rasteriser, where the map's lookups cost more than the rest of the frame.
    enum class Shadows { Auto, Floor, Map };
    Shadows shadows = Shadows::Auto;
    // Multisampled anti-aliasing: samples per pixel, 1 for none, 0 for 4 on a graphics card
    // and none on a software rasteriser (where 4 samples take a frame on two threads from
    // about 4.5 to about 13.5 ms, past the 14 ms budget with the next figures on screen).
    int samples = 0;
};

// Draws a scene with OpenGL: every visual in its material's colour (some materials with a
// procedural look) under a directional light with shadows, figures posed from their
// animators, particle bursts, world texts and the screen canvas. It only reads the scene. Objects
// of one shape go out in one instanced draw, so a hall of lanes costs a handful of draw calls.
// It collects the frame and draws the lit scene itself, and orders the passes around that: the
// shadows (ShadowPass), then the texts and the screen (UiPainter, TouchGuides). Needs a
// current GL context.
class Renderer {
  public:
    // Builds the shaders and meshes; on failure returns null with `error` saying why.
    static std::unique_ptr<Renderer> Create(const char* shaderVersionLine, std::string& error);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Draws `scene` from its main camera into the bound framebuffer of `width` x `height`
    // pixels; `overlayLines`, when given, are shown top-left over everything, and `banner`
    // (such as "Paused") large across the middle of a dimmed picture.
    void Draw(const Scene& scene, int width, int height,
              const std::vector<std::string>* overlayLines = nullptr, std::string_view banner = {});
    const RenderStats& Stats() const { return draw_.Stats(); }
    // Draws what a player's finger needs over the scene: while the pointer is held, a ring at
    // the press position with a knob at the pointer, clamped to `fullDragReferencePixels`
    // (the drag at full speed, in reference pixels, see Screen); and a "Drag to walk" hint
    // until the first drag has ended, then fading. Off unless asked for.
    void SetTouchGuides(bool shown, float fullDragReferencePixels);
    // Paints `panel` (the window's settings gear and panel) over everything on the screen,
    // as it is at each draw; null for none. It must outlive the renderer's use of it.
    void SetScreenPanel(const ScreenPanel* panel) { panel_ = panel; }
    void SetQuality(const RenderQuality& quality);
    // The bound framebuffer's pixels, rows from the top.
    RgbaImage ReadPixels(int width, int height) const;

  private:
    // An opaque instance too large to cast a shadow, drawn after the rest in order of its
    // largest face's area.
    struct LargeInstance {
        float face;
        int mesh;
        SurfaceLook look;
        MeshInstance instance;
    };

    // The seven shapes, then coarser spheres, capsules and pins: figures' parts, particles,
    // balls and pins are small on screen and many, and facets finer than a pixel cost the GL
    // without showing. Each round shape steps down its chain of coarser meshes as it
    // shrinks on screen (see GpuMesh::coarser).
    static constexpr int kMeshCount = 18;
    static constexpr int kParticleMesh = 7;       // sphere of 8 slices
    static constexpr int kFigureSphereMesh = 8;   // sphere of 12 slices
    static constexpr int kFigureCapsuleMesh = 9;  // capsule of 10 slices
    static constexpr int kFarPinMesh = 10;        // pin of 8 slices, every other profile point
    static constexpr int kTinySphereMesh = 11;    // sphere of 6 slices
    static constexpr int kThinCapsuleMesh = 12;   // capsule of 6 slices
    static constexpr int kDistantPinMesh = 13;    // pin of 6 slices, every third profile point
    static constexpr int kSlimCapsuleMesh = 14;   // capsule of 8 slices
    static constexpr int kSpeckSphereMesh = 15;   // sphere of 4 slices
    static constexpr int kSpeckCapsuleMesh = 16;  // capsule of 4 slices
    static constexpr int kSpeckPinMesh = 17;      // pin of 4 slices, every fourth profile point

    Renderer() : ui_(draw_), shadows_(draw_) {}
    bool Init(const char* versionLine, std::string& error);
    // Makes `coarser`, of `slices` slices, the next step down from `mesh`.
    void Chain(int mesh, int coarser, int slices);
    // The coarsest of `mesh` and the meshes down its chain that still serves a shape
    // `pixels` wide on screen.
    int Detail(int mesh, float pixels) const;
    void Collect(const Scene& scene);
    void AddInstance(int mesh, const Mat4& model, Color color,
                     SurfaceLook look = SurfaceLook::Plain, bool mayCast = true);
    static SurfaceLook LookOf(const MeshRenderer& visual);
    bool EnsureMultisample(int width, int height);
    void AddFigure(const Object& object, const Animator& animator, const MeshRenderer* visual,
                   double time);
    // The large opaque instances, smallest first (see LargeInstance).
    void DrawLarge(const Mat4& light, Vec3 toLight, bool shadows);
    // The screen canvas, the touch guides, `overlayLines` and `banner` over everything.
    void DrawScreen(const Scene& scene, int width, int height,
                    const std::vector<std::string>* overlayLines, std::string_view banner);
    bool Visible(const Mat4& model, Vec3 halfExtent) const;

    // Lit shaders by look, without (even) and with (odd) the shadow map.
    std::array<ShaderProgram, kSurfaceLookCount * 2> lit_;
    ShaderProgram& Lit(SurfaceLook look, bool shadowed) {
        return lit_[static_cast<std::size_t>(look) * 2 + (shadowed ? 1 : 0)];
    }
    void UseLit(ShaderProgram& program, const Mat4& light, Vec3 toLight);
    DrawState draw_;  // before the passes, which keep a reference to it
    UiPainter ui_;
    ShadowPass shadows_;
    TouchGuides touchGuides_;
    const ScreenPanel* panel_ = nullptr;
    std::array<GpuMesh, kMeshCount> meshes_;
    std::vector<FigurePart> parts_;
    std::vector<LargeInstance> large_;
    std::vector<MeshInstance> run_;
    std::array<float, 24> frustum_{};  // six planes a x + b y + c z + d >= 0
    float floorY_ = 0.0f;
    Vec3 eye_;                    // the camera's position
    SightLines sight_;            // from the camera to its subject, for cut-away walls
    float pixelsPerUnit_ = 0.0f;  // on-screen pixels of one unit at distance 1
    Mat4 viewProjection_;
    RenderQuality quality_;
    bool softwareRasteriser_ = false;  // llvmpipe and the like
    unsigned msaaFramebuffer_ = 0;
    unsigned msaaColour_ = 0;
    unsigned msaaDepth_ = 0;
    int msaaWidth_ = 0;
    int msaaHeight_ = 0;
    int msaaSamples_ = 0;
    Mat4 invViewProjection_;
};

}  // namespace pinfall
