#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/FigurePoser.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/PngFile.h"
#include "engine/render/ShaderProgram.h"
#include "platform/core/Math.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/Text.h"

namespace pinfall {

class Scene;
class Object;
class Camera;
class Component;
class Animator;
class WorldText;
struct MeshData;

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

// What the last frame cost the GPU side: for the statistics overlay and the benchmark.
struct RenderStats {
    int drawCalls = 0;
    int programChanges = 0;  // shader programs made current
    int uploads = 0;         // buffer writes (each may wait for the GL to finish with it)
    int triangles = 0;
    int instances = 0;
    int figures = 0;
    int texts = 0;
};

// Draws a scene with OpenGL: every visual in its material's colour (some materials with a
// procedural look) under a directional light with shadows, figures posed from their
// animators, particle bursts, world texts and the screen canvas. It only reads the scene. Objects
// of one shape go out in one instanced draw, so a hall of lanes costs a handful of draw calls.
// Needs a current GL context.
class Renderer {
  public:
    // Builds the shaders and meshes; on failure returns null with `error` saying why.
    static std::unique_ptr<Renderer> Create(const char* shaderVersionLine, std::string& error);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Draws `scene` from its main camera into the bound framebuffer of `width` x `height`
    // pixels; `overlayLines`, when given, are shown top-left over everything.
    void Draw(const Scene& scene, int width, int height,
              const std::vector<std::string>* overlayLines = nullptr);
    const RenderStats& Stats() const { return stats_; }
    // Draws what a player's finger needs over the scene: while the pointer is held, a ring at
    // the press position with a knob at the pointer, clamped to `fullDragReferencePixels`
    // (the drag at full speed, in reference pixels, see Screen); and a "Drag to walk" hint
    // until the first drag has ended, then fading. Off unless asked for.
    void SetTouchGuides(bool shown, float fullDragReferencePixels);
    void SetQuality(const RenderQuality& quality);
    // The bound framebuffer's pixels, rows from the top.
    RgbaImage ReadPixels(int width, int height) const;

  private:
    // Per-instance data: the model matrix and the colour.
    struct Instance {
        float model[16];
        Color color;
    };
    // Procedural surfaces, chosen by material name (see docs/window.md); each has its own
    // shader, so a software rasteriser runs only the surface it draws.
    enum class Look { Plain = 0, Lane = 1, Carpet = 2, Wall = 3, Pin = 4, Brick = 5 };
    static constexpr int kLookCount = 6;
    // A shape on the GPU with its per-frame instance lists.
    struct GpuMesh {
        unsigned vao = 0;
        unsigned vertexBuffer = 0;
        unsigned indexBuffer = 0;
        unsigned instanceBuffer = 0;
        std::size_t instanceCapacity = 0;
        int indexCount = 0;
        Vec3 halfExtent{0.5f, 0.5f, 0.5f};
        // A round shape's next coarser mesh (-1: none) and the width on screen, in pixels,
        // below which it serves: there its outline strays from this one's by under half a
        // pixel.
        int coarser = -1;
        float coarserBelow = 0.0f;
        // The mesh its shadow is cast with: the outline is all a shadow shows.
        int shadow = 0;
        std::array<std::vector<Instance>, kLookCount> opaque;  // by Look
        std::vector<Instance> transparent;
        std::vector<Instance> casters;  // the opaque ones that cast shadows
    };
    // An opaque instance too large to cast a shadow, drawn after the rest in order of its
    // largest face's area.
    struct LargeInstance {
        float face;
        int mesh;
        Look look;
        Instance instance;
    };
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

    Renderer() = default;
    bool Init(const char* versionLine, std::string& error);
    void Upload(GpuMesh& mesh, const MeshData& data);
    // Makes `coarser`, of `slices` slices, the next step down from `mesh`.
    void Chain(int mesh, int coarser, int slices);
    // The coarsest of `mesh` and the meshes down its chain that still serves a shape
    // `pixels` wide on screen.
    int Detail(int mesh, float pixels) const;
    void Collect(const Scene& scene);
    void AddInstance(int mesh, const Mat4& model, Color color, Look look = Look::Plain,
                     bool mayCast = true);
    static Look LookOf(const MeshRenderer& visual);
    // The light's view of what the camera sees, for the shadow map.
    Mat4 LightMatrix(Vec3 toLight) const;
    void DrawShadowMap(const Mat4& light);
    bool EnsureShadowMap();
    bool EnsureMultisample(int width, int height);
    void AddFigure(const Object& object, const Animator& animator, const MeshRenderer* visual,
                   double time);
    void DrawFloorShadows(Vec3 toLight);
    // The large opaque instances, smallest first (see LargeInstance).
    void DrawLarge(const Mat4& light, Vec3 toLight, bool shadows);
    // Every mesh's casters, for the floor shadows or the shadow map.
    void DrawCasters();
    void DrawInstances(GpuMesh& mesh, std::vector<Instance>& list);
    void DrawWorldTexts(const Camera& camera, int height);
    void DrawScreen(const Scene& scene, int width, int height,
                    const std::vector<std::string>* overlayLines);
    void DrawScreenElement(const ScreenElement& element, float uiScale);
    void DrawTouchGuides(const Scene& scene, float uiScale, int width, int height);
    // A line of text; with `outline`, ringed in black or white, whichever contrasts more.
    void AddScreenText(std::string_view text, float pixelSize, Vec2 at, Text::Alignment align,
                       Color color, bool outline);
    void AddQuad(Vec2 min, Vec2 max, Color color);
    void AddTriangle(Vec2 a, Vec2 b, Vec2 c, Color color);
    // A ring between radii `inner` and `outer` (a disc when `inner` is 0).
    void AddRing(Vec2 centre, float inner, float outer, Color color);
    void UseTexture(unsigned texture);
    void FlushUi(const ShaderProgram& program);
    // Makes `program` current unless it already is.
    void UseProgram(const ShaderProgram& program);
    unsigned FontTexture(int pixelSize);
    bool Visible(const Mat4& model, Vec3 halfExtent) const;

    std::unique_ptr<FontAtlas> font_;
    // Lit shaders by look, without (even) and with (odd) the shadow map.
    std::array<ShaderProgram, kLookCount * 2> lit_;
    ShaderProgram& Lit(Look look, bool shadowed) {
        return lit_[static_cast<std::size_t>(look) * 2 + (shadowed ? 1 : 0)];
    }
    void UseLit(ShaderProgram& program, const Mat4& light, Vec3 toLight);
    ShaderProgram floorShadow_;
    ShaderProgram depth_;
    ShaderProgram screen_;
    ShaderProgram world_;
    std::array<GpuMesh, kMeshCount> meshes_;
    unsigned uiVao_ = 0;
    unsigned uiBuffer_ = 0;
    std::size_t uiCapacity_ = 0;
    unsigned whiteTexture_ = 0;
    unsigned boundTexture_ = 0;
    std::map<int, unsigned> fontTextures_;
    std::vector<UiVertex> ui_;
    std::vector<GlyphQuad> glyphs_;
    std::vector<FigurePart> parts_;
    std::vector<LargeInstance> large_;
    std::vector<Instance> run_;
    std::vector<ScreenElement> screenElements_;
    std::vector<const WorldText*> worldTexts_;
    std::array<float, 24> frustum_{};  // six planes a x + b y + c z + d >= 0
    float floorY_ = 0.0f;
    Vec3 eye_;                    // the camera's position
    float pixelsPerUnit_ = 0.0f;  // on-screen pixels of one unit at distance 1
    Mat4 viewProjection_;
    RenderStats stats_;
    unsigned currentProgram_ = 0;
    RenderQuality quality_;
    bool softwareRasteriser_ = false;  // llvmpipe and the like
    static constexpr int kShadowMapSize = 2048;
    unsigned shadowFramebuffer_ = 0;
    unsigned shadowTexture_ = 0;
    unsigned msaaFramebuffer_ = 0;
    unsigned msaaColour_ = 0;
    unsigned msaaDepth_ = 0;
    int msaaWidth_ = 0;
    int msaaHeight_ = 0;
    int msaaSamples_ = 0;
    Mat4 invViewProjection_;
    bool touchGuides_ = false;
    float fullDragPixels_ = 100.0f;  // reference pixels
};

}  // namespace pinfall
