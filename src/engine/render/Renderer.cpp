#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/render/MeshBuilder.h"
#include "platform/animation/Animator.h"
#include "platform/core/FloatMaths.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ParticleEffect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WorldText.h"

namespace pinfall {

namespace {

constexpr float kPi = 3.14159265f;
// Objects less tall than this, or longer than that (units), cast no shadow.
constexpr float kLeastCasterHeight = 0.15f;
constexpr float kLongestCaster = 3.0f;
// A floor shadow is a see-through dark tone: its outline may stray from the shape's by a
// pixel, where a lit surface's strays by half a pixel at most.
constexpr float kShadowDetail = 0.5f;
// Floor shadows lie this far above the floor: over the lane beds (0.1 high) and gutters on
// it, so pins and rolling balls shade their lane too.
constexpr float kFloorShadowLift = 0.11f;
// How far (units) and how fast (radians a second) arrows bob.
constexpr float kArrowBob = 0.15f;
constexpr float kArrowBobRate = 2.0f * kPi * 0.8f;

// Lit shapes: a warm directional light from above with a shadow map, a sky-and-ground
// ambient term, per-instance colour and a procedural surface look (see Look).
const char* kLitVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uLight;
out vec3 vNormal;
out vec4 vColor;
out vec3 vObject;
out vec3 vUnit;
out vec3 vSize;
out vec3 vWorld;
out vec4 vShadow;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    // Normals through the inverse scale, so stretched shapes stay lit correctly.
    vec3 scale2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz),
                       dot(aModel2.xyz, aModel2.xyz));
    vNormal = mat3(model) * (aNormal / max(scale2, vec3(1e-8)));
    vColor = aColor;
    // The point on the object in world units along its own axes.
    vObject = aPosition * sqrt(scale2);
    vUnit = aPosition;
    vSize = sqrt(scale2);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vShadow = uLight * world;
    gl_Position = uViewProjection * world;
}
)";

// Built once per look and shadow setting (LOOK and SHADOW are defined before it), so that
// a software rasteriser runs only the surface it draws.
const char* kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec4 vColor;
in vec3 vObject;
in vec3 vUnit;
in vec3 vSize;
in vec3 vWorld;
in vec4 vShadow;
uniform vec3 uToLight;
uniform vec3 uEye;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
layout(location = 0) out vec4 oColor;

float Hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

// Lit fraction of the directional light here.
float Sunlit(vec3 n) {
#if SHADOW
    vec3 c = vShadow.xyz * 0.5 + 0.5;
    float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, uToLight), 0.0));
    // Linear filtering blends the compared tap over 2 x 2 texels: one tap is soft enough,
    // and each more costs a software rasteriser about as much as the rest of the pixel.
    float lit = texture(uShadowMap, vec3(c.xy, c.z - bias));
    return c.z >= 1.0 ? 1.0 : lit;
#else
    return 1.0;
#endif
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 base = vColor.rgb;
    float gloss = 0.0;
#if LOOK == 1
    if (n.y > 0.5) {
        // Lane: maple boards along its length, each a shade of its own, a dark seam between,
        // and seven aiming arrows a third of the way down, pointing at the pins.
        float boards = vObject.x / 0.041;
        // Boards thinner than a pixel or two blend into an even tone instead of shimmering.
        float fine = 1.0 - smoothstep(0.2, 0.5, fwidth(boards));
        base *= 1.0 + fine * (0.16 * Hash(vec2(floor(boards + 0.5), 3.0)) - 0.08);
        float seam = abs(fract(boards + 0.5) - 0.5);
        base *= 1.0 - fine * 0.22 * (1.0 - smoothstep(0.03, 0.09, seam));
        float k = floor(boards / 5.0 + 0.5);
        float dx = boards - k * 5.0;
        float along = vObject.z + vSize.z * 0.5 - (4.3 + abs(k) * 0.25);
        if (abs(k) <= 3.0 && along > 0.0 && along < 0.7 && abs(dx) < 1.4 * (1.0 - along / 0.7)) {
            base = vec3(0.5, 0.12, 0.08);
        }
        gloss = 1.0;
    }
#elif LOOK == 2
    if (n.y > 0.5) {
        // Carpet: confetti shapes in bright colours on the base, one in each cell.
        vec2 cell = floor(vWorld.xz / 0.7);
        vec2 f = fract(vWorld.xz / 0.7) - 0.5;
        float h = Hash(cell);
        vec2 o = vec2(fract(h * 13.7), fract(h * 29.3)) * 0.4 - 0.2;
        float r = length(f - o);
        vec3 paint = h < 0.33 ? vec3(0.98, 0.55, 0.15)
                   : (h < 0.66 ? vec3(0.95, 0.3, 0.6) : vec3(0.98, 0.85, 0.25));
        float shape = h < 0.5 ? step(r, 0.09) : step(abs(r - 0.11), 0.025);
        base = mix(base, paint, shape * 0.85);
    }
#elif LOOK == 3
    // Wall: painted above, a wood wainscot below with a bright rail between.
    float y = vWorld.y;
    if (y < 1.0) {
        base = vec3(0.42, 0.26, 0.16);
    } else if (y < 1.12) {
        base = vec3(0.95, 0.6, 0.2);
    } else if (y > 2.8) {
        base *= 0.85;
    }
#elif LOOK == 4
    // Pin: white with two red stripes round the neck.
    float y = vUnit.y;
    if ((y > 0.08 && y < 0.115) || (y > 0.145 && y < 0.18)) {
        base = vec3(0.8, 0.08, 0.08);
    }
    gloss = 0.6;
#elif LOOK == 5
    // Brick: courses of 0.25, bricks of 0.5 offset every other course, light mortar.
    vec2 p = vec2(vWorld.x + vWorld.z, vWorld.y) / vec2(0.5, 0.25);
    p.x += mod(floor(p.y), 2.0) * 0.5;
    vec2 f = fract(p);
    float mortar = clamp(step(f.x, 0.06) + step(f.y, 0.1), 0.0, 1.0);
    base *= 0.85 + 0.25 * Hash(floor(p));
    base = mix(base, vec3(0.62, 0.58, 0.52), mortar);
#endif
    float diffuse = max(dot(n, uToLight), 0.0) * Sunlit(n);
    vec3 ambient = mix(vec3(0.34, 0.3, 0.3), vec3(0.5, 0.5, 0.56), 0.5 + 0.5 * n.y);
    vec3 lit = base * (ambient + diffuse * vec3(0.72, 0.66, 0.56));
    if (gloss > 0.0) {
        vec3 h = normalize(uToLight + normalize(uEye - vWorld));
        lit += gloss * 0.35 * pow(max(dot(n, h), 0.0), 40.0) * vec3(1.0, 0.95, 0.85);
    }
    oColor = vec4(lit, vColor.a);
}
)";

// The shadow map: depth only, seen from the light.
const char* kDepthFragment = R"(
precision highp float;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(1.0);
}
)";

// Floor shadows: each caster flattened onto the floor along the light, in one dark tone.
// The stencil lets a pixel darken once, however many casters cover it.
const char* kFloorShadowVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uViewProjection;
uniform vec3 uToLight;
uniform float uFloorY;
uniform float uLift;
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    float above = max(world.y - uFloorY, 0.0);
    world.xz -= above * uToLight.xz / uToLight.y;
    world.y = uFloorY + uLift;
    gl_Position = uViewProjection * world;
}
)";

const char* kFloorShadowFragment = R"(
precision highp float;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(0.0, 0.0, 0.0, 0.4);
}
)";

// Screen canvas: pixel positions, origin bottom-left.
const char* kScreenVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.xy / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// World texts: world positions through the camera.
const char* kWorldVertex = R"(
precision highp float;
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Glyphs and flat shapes: the colour times the atlas coverage (a white texel for shapes).
const char* kUiFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUv).r);
}
)";

void Store(const Mat4& m, float* out) {
    std::memcpy(out, m.m, sizeof(m.m));
}

Vec3 Column(const Mat4& m, int c) {
    return {m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]};
}

// The pixel size a text is baked at: close to the asked size so glyphs are drawn at (or
// within a few percent of) their own resolution, from a small set so sizes that animate
// do not bake an atlas each.
int BakeSize(float pixels) {
    const int p = static_cast<int>(std::lround(std::clamp(pixels, 6.0f, 256.0f)));
    const int step = p <= 24 ? 1 : (p <= 48 ? 2 : (p <= 96 ? 4 : 8));
    return (p + step / 2) / step * step;
}

// A repeatable pseudo-random number in [0, 1) from two integers.
float Hash01(std::uint64_t a, std::uint32_t b) {
    std::uint64_t x = a * 0x9E3779B97F4A7C15ull + b * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    return static_cast<float>(x >> 40) / static_cast<float>(1ull << 24);
}

constexpr int MeshIndex(MeshRenderer::Shape shape) {
    return static_cast<int>(shape);
}

// Relative luminance of a colour, as the contrast-ratio formula takes it.
float Luminance(Color c) {
    const auto linear = [](float v) {
        return v <= 0.04045f ? v / 12.92f : Pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

// Black or white, whichever stands out more against `c`, with its alpha.
Color OutlineFor(Color c) {
    const float l = Luminance(c);
    const bool dark = (l + 0.05f) / 0.05f >= 1.05f / (l + 0.05f);
    return dark ? Color{0.05f, 0.05f, 0.07f, c.a} : Color{1.0f, 1.0f, 1.0f, c.a};
}

// The first-run hint and how long it takes to fade once the first drag has ended.
constexpr const char* kDragHint = "Drag to walk";
constexpr double kHintFadeSeconds = 0.8;
// Where the hint sits: this fraction of the screen up, below the figure and its labels.
constexpr float kHintHeight = 0.12f;

}  // namespace

std::unique_ptr<Renderer> Renderer::Create(const char* shaderVersionLine, std::string& error) {
    std::unique_ptr<Renderer> renderer(new Renderer());
    if (!renderer->Init(shaderVersionLine, error)) {
        return nullptr;
    }
    return renderer;
}

Renderer::~Renderer() {
    const auto drop = [](GpuMesh& m) {
        glDeleteBuffers(1, &m.vertexBuffer);
        glDeleteBuffers(1, &m.indexBuffer);
        glDeleteBuffers(1, &m.instanceBuffer);
        glDeleteVertexArrays(1, &m.vao);
    };
    for (GpuMesh& m : meshes_) {
        drop(m);
    }
    glDeleteBuffers(1, &uiBuffer_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteFramebuffers(1, &shadowFramebuffer_);
    glDeleteTextures(1, &shadowTexture_);
    glDeleteFramebuffers(1, &msaaFramebuffer_);
    glDeleteRenderbuffers(1, &msaaColour_);
    glDeleteRenderbuffers(1, &msaaDepth_);
    for (auto& [size, texture] : fontTextures_) {
        glDeleteTextures(1, &texture);
    }
}

bool Renderer::Init(const char* versionLine, std::string& error) {
    font_ = FontAtlas::Load(FontAtlas::FindDefaultFontFile(), error);
    if (font_ == nullptr) {
        return false;
    }
    for (int look = 0; look < kLookCount; ++look) {
        for (const bool shadowed : {false, true}) {
            const std::string prefix = std::string(versionLine) + "\n#define LOOK " +
                                       std::to_string(look) + "\n#define SHADOW " +
                                       (shadowed ? "1" : "0");
            if (!Lit(static_cast<Look>(look), shadowed)
                     .Build("lit", prefix.c_str(), kLitVertex, kLitFragment, error)) {
                return false;
            }
        }
    }
    if (!floorShadow_.Build("floor shadow", versionLine, kFloorShadowVertex, kFloorShadowFragment,
                            error) ||
        !depth_.Build("depth", versionLine, kLitVertex, kDepthFragment, error) ||
        !screen_.Build("screen", versionLine, kScreenVertex, kUiFragment, error) ||
        !world_.Build("world text", versionLine, kWorldVertex, kUiFragment, error)) {
        return false;
    }
    // Indexed by MeshRenderer::Shape, then the coarser versions.
    Upload(meshes_[MeshIndex(MeshRenderer::Shape::Box)], MeshBuilder::Box());
    Upload(meshes_[MeshIndex(MeshRenderer::Shape::Sphere)], MeshBuilder::Sphere(16, 10));
    Upload(meshes_[MeshIndex(MeshRenderer::Shape::Cylinder)], MeshBuilder::Cylinder());
    Upload(meshes_[MeshIndex(MeshRenderer::Shape::Capsule)], MeshBuilder::Capsule());
    Upload(meshes_[MeshIndex(MeshRenderer::Shape::Plane)], MeshBuilder::Plane());
    Upload(meshes_[MeshIndex(MeshRenderer::Shape::Pin)], MeshBuilder::Pin(12));
    Upload(meshes_[MeshIndex(MeshRenderer::Shape::Arrow)], MeshBuilder::Arrow());
    Upload(meshes_[kParticleMesh], MeshBuilder::Sphere(8, 5));
    Upload(meshes_[kFigureSphereMesh], MeshBuilder::Sphere(12, 8));
    Upload(meshes_[kFigureCapsuleMesh], MeshBuilder::Capsule(10, 3));
    Upload(meshes_[kTinySphereMesh], MeshBuilder::Sphere(6, 4));
    Upload(meshes_[kThinCapsuleMesh], MeshBuilder::Capsule(6, 2));
    Upload(meshes_[kSlimCapsuleMesh], MeshBuilder::Capsule(8, 2));
    Upload(meshes_[kSpeckSphereMesh], MeshBuilder::Sphere(4, 2));
    Upload(meshes_[kSpeckCapsuleMesh], MeshBuilder::Capsule(4, 1));
    const auto& profile = MeshBuilder::PinProfile();
    for (const auto& [mesh, step, slices] :
         {std::array<int, 3>{kFarPinMesh, 2, 8}, std::array<int, 3>{kDistantPinMesh, 3, 6},
          std::array<int, 3>{kSpeckPinMesh, 4, 4}}) {
        // Every other (third, fourth) point of the outline, its crown kept.
        std::vector<MeshBuilder::ProfilePoint> coarse;
        for (std::size_t i = 0; i < profile.size(); ++i) {
            if (i % static_cast<std::size_t>(step) == 0 || i + 1 == profile.size()) {
                coarse.push_back(profile[i]);
            }
        }
        Upload(meshes_[static_cast<std::size_t>(mesh)], MeshBuilder::Lathe(coarse, slices));
    }
    for (const int capsule : {MeshIndex(MeshRenderer::Shape::Capsule), kFigureCapsuleMesh,
                              kSlimCapsuleMesh, kThinCapsuleMesh, kSpeckCapsuleMesh}) {
        meshes_[static_cast<std::size_t>(capsule)].halfExtent = {0.5f, 1.0f, 0.5f};
    }
    for (int mesh = 0; mesh < kMeshCount; ++mesh) {
        meshes_[static_cast<std::size_t>(mesh)].shadow = mesh;
    }
    const int sphere = MeshIndex(MeshRenderer::Shape::Sphere);
    const int capsule = MeshIndex(MeshRenderer::Shape::Capsule);
    const int pin = MeshIndex(MeshRenderer::Shape::Pin);
    Chain(sphere, kFigureSphereMesh, 12);
    Chain(kFigureSphereMesh, kParticleMesh, 8);
    Chain(kParticleMesh, kTinySphereMesh, 6);
    Chain(kTinySphereMesh, kSpeckSphereMesh, 4);
    Chain(capsule, kFigureCapsuleMesh, 10);
    Chain(kFigureCapsuleMesh, kSlimCapsuleMesh, 8);
    Chain(kSlimCapsuleMesh, kThinCapsuleMesh, 6);
    Chain(kThinCapsuleMesh, kSpeckCapsuleMesh, 4);
    Chain(pin, kFarPinMesh, 8);
    Chain(kFarPinMesh, kDistantPinMesh, 6);
    Chain(kDistantPinMesh, kSpeckPinMesh, 4);
    // Shadows start from coarse versions (same unit size): that halves the triangles of a
    // busy hall's shadows, and they step down further as they shrink.
    meshes_[static_cast<std::size_t>(sphere)].shadow = kParticleMesh;
    meshes_[kFigureSphereMesh].shadow = kParticleMesh;
    meshes_[static_cast<std::size_t>(capsule)].shadow = kFigureCapsuleMesh;
    meshes_[static_cast<std::size_t>(pin)].shadow = kFarPinMesh;

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiBuffer_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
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

    const std::uint8_t white = 255;
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL set-up failed with error " + std::to_string(e);
        return false;
    }
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string rendererName = name != nullptr ? name : "";
    softwareRasteriser_ = rendererName.find("llvmpipe") != std::string::npos ||
                          rendererName.find("softpipe") != std::string::npos ||
                          rendererName.find("Software") != std::string::npos;
    SetQuality(quality_);
    return true;
}

void Renderer::Upload(GpuMesh& mesh, const MeshData& data) {
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vertexBuffer);
    glGenBuffers(1, &mesh.indexBuffer);
    glGenBuffers(1, &mesh.instanceBuffer);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.instanceBuffer);
    for (int column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(static_cast<GLuint>(2 + column));
        glVertexAttribPointer(static_cast<GLuint>(2 + column), 4, GL_FLOAT, GL_FALSE,
                              sizeof(Instance),
                              reinterpret_cast<void*>(sizeof(float) * 4 * column));
        glVertexAttribDivisor(static_cast<GLuint>(2 + column), 1);
    }
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(offsetof(Instance, color)));
    glVertexAttribDivisor(6, 1);

    glBindVertexArray(0);
    mesh.indexCount = static_cast<int>(data.indices.size());
}

void Renderer::Chain(int mesh, int coarser, int slices) {
    GpuMesh& m = meshes_[static_cast<std::size_t>(mesh)];
    m.coarser = coarser;
    // A regular polygon of n sides inside a circle d pixels across strays from it by
    // d / 2 * (1 - cos(pi / n)) at most: half a pixel at this width.
    m.coarserBelow = 1.0f / (1.0f - Cos(kPi / static_cast<float>(slices)));
}

int Renderer::Detail(int mesh, float pixels) const {
    while (meshes_[static_cast<std::size_t>(mesh)].coarser >= 0 &&
           pixels < meshes_[static_cast<std::size_t>(mesh)].coarserBelow) {
        mesh = meshes_[static_cast<std::size_t>(mesh)].coarser;
    }
    return mesh;
}

bool Renderer::Visible(const Mat4& model, Vec3 halfExtent) const {
    const Vec3 centre = Column(model, 3);
    const float radius = std::sqrt(Column(model, 0).SquaredLength() * halfExtent.x * halfExtent.x +
                                   Column(model, 1).SquaredLength() * halfExtent.y * halfExtent.y +
                                   Column(model, 2).SquaredLength() * halfExtent.z * halfExtent.z);
    for (int p = 0; p < 6; ++p) {
        const float* plane = &frustum_[static_cast<std::size_t>(p) * 4];
        if (plane[0] * centre.x + plane[1] * centre.y + plane[2] * centre.z + plane[3] < -radius) {
            return false;
        }
    }
    return true;
}

Renderer::Look Renderer::LookOf(const MeshRenderer& visual) {
    const Material* material = visual.GetMaterial();
    if (material == nullptr) {
        return Look::Plain;
    }
    const std::string& name = material->name;
    if (name == "Lane") {
        return Look::Lane;
    }
    if (name == "Floor") {
        return Look::Carpet;
    }
    if (name == "Wall") {
        return Look::Wall;
    }
    if (name == "Pin") {
        return Look::Pin;
    }
    if (name == "Brick") {
        return Look::Brick;
    }
    return Look::Plain;
}

void Renderer::AddInstance(int mesh, const Mat4& model, Color color, Look look, bool mayCast) {
    GpuMesh& target = meshes_[static_cast<std::size_t>(mesh)];
    if (!Visible(model, target.halfExtent)) {
        return;
    }
    Instance instance;
    Store(model, instance.model);
    instance.color = color;
    // Round shapes in the detail their width on screen needs (a unit shape is one across x
    // and z), and their shadows likewise.
    int drawn = mesh;
    int shadow = target.shadow;
    if (target.coarser >= 0) {
        const float across = std::max(Column(model, 0).Length(), Column(model, 2).Length());
        const float pixels =
            across * pixelsPerUnit_ / std::max(Distance(Column(model, 3), eye_), 0.01f);
        drawn = Detail(mesh, pixels);
        shadow = Detail(shadow, pixels * kShadowDetail);
    }
    GpuMesh& lit = meshes_[static_cast<std::size_t>(drawn)];
    if (color.a < 0.999f) {
        lit.transparent.push_back(instance);
        return;
    }
    // Floors, lanes, pits and other flat or sunken things only receive shadows, and walls
    // would shade whole rooms (or, flattened, the street outside): none of them casts.
    const float tall = Column(model, 1).Length() * target.halfExtent.y * 2.0f;
    const float wide = std::max(Column(model, 0).Length() * target.halfExtent.x,
                                Column(model, 2).Length() * target.halfExtent.z) *
                       2.0f;
    const float top = Column(model, 3).y + tall * 0.5f;
    if (wide > kLongestCaster) {
        // Large things go after the rest, the largest last, so what stands on or in front
        // of a floor or a street hides it from the depth test before it is shaded there.
        const float a = Column(model, 0).Length() * target.halfExtent.x;
        const float b = Column(model, 1).Length() * target.halfExtent.y;
        const float c = Column(model, 2).Length() * target.halfExtent.z;
        const float face = std::max({a * b, b * c, a * c});
        large_.push_back({face, drawn, look, instance});
        return;
    }
    lit.opaque[static_cast<std::size_t>(look)].push_back(instance);
    if (mayCast && tall >= kLeastCasterHeight && wide <= kLongestCaster &&
        top > floorY_ + kFloorShadowLift) {
        meshes_[static_cast<std::size_t>(shadow)].casters.push_back(instance);
    }
}

void Renderer::AddFigure(const Object& object, const Animator& animator, const MeshRenderer* visual,
                         double time) {
    FigureState state;
    try {
        state.pose = animator.Pose();
        state.stride = animator.Stride();
        state.normalizedTime = animator.NormalizedTime();
    } catch (const std::exception&) {
        // A figure whose controller cannot be read still stands there, idle; the scene
        // check reports the controller itself.
        state = FigureState{};
    }
    state.walkPhase = static_cast<float>(time * 2.0 * kPi * 1.7) +
                      static_cast<float>(object.Sequence() % 97) * 0.7f;

    // A figure stands on its object's origin (its feet there), as tall as its visual.
    const float height = visual != nullptr ? visual->Size().y : 1.8f;
    const Color body = visual != nullptr ? visual->GetColor() : Color{0.3f, 0.5f, 0.9f, 1.0f};
    const Mat4 figure = object.GetTransform().LocalToWorld() *
                        Mat4::TRS(Vec3::Zero(), Quat::Identity(), Vec3::One() * height);
    if (!Visible(figure * Mat4::TRS({0, 0.5f, 0}, Quat::Identity(), Vec3::One()),
                 {0.5f, 0.5f, 0.5f})) {
        return;
    }
    parts_.clear();
    FigurePoser::Pose(state, body, parts_);
    for (const FigurePart& part : parts_) {
        int mesh = MeshIndex(part.shape);
        if (part.shape == MeshRenderer::Shape::Sphere) {
            // Hands are tiny: the particle's few faces are plenty.
            mesh = part.transform.At(0, 0) < 0.12f ? kParticleMesh : kFigureSphereMesh;
        } else if (part.shape == MeshRenderer::Shape::Capsule) {
            mesh = kFigureCapsuleMesh;
        }
        AddInstance(mesh, figure * part.transform, part.color, Look::Plain, part.castsShadow);
    }
    ++stats_.figures;
}

void Renderer::Collect(const Scene& scene) {
    for (GpuMesh& m : meshes_) {
        for (auto& list : m.opaque) {
            list.clear();
        }
        m.casters.clear();
        m.transparent.clear();
    }
    screenElements_.clear();
    worldTexts_.clear();
    large_.clear();

    const ComponentType& meshType = MeshRenderer::StaticType();
    const ComponentType& animatorType = Animator::StaticType();
    const ComponentType& particleType = ParticleEffect::StaticType();
    const ComponentType& textType = Text::StaticType();
    const ComponentType& imageType = Image::StaticType();
    const ComponentType& worldTextType = WorldText::StaticType();

    // The floor is the largest flat plane: floor shadows lie on it.
    float floorArea = 0.0f;
    floorY_ = 0.0f;
    for (const auto& object : scene.Objects()) {
        if (object == nullptr || !object->ActiveInHierarchy()) {
            continue;
        }
        for (const auto& c : object->Components()) {
            if (&c->Type() == &meshType && c->Enabled()) {
                const auto& mesh = static_cast<const MeshRenderer&>(*c);
                const Vec3 s = Scale(mesh.Size(), object->GetTransform().LossyScale());
                if (mesh.GetShape() == MeshRenderer::Shape::Plane && s.x * s.z > floorArea) {
                    floorArea = s.x * s.z;
                    floorY_ = object->GetTransform().Position().y;
                }
            }
        }
    }

    const double time = scene.GetTime().time;
    for (const auto& object : scene.Objects()) {
        if (object == nullptr || !object->ActiveInHierarchy()) {
            continue;
        }
        const MeshRenderer* visual = nullptr;
        const Animator* animator = nullptr;
        for (const auto& c : object->Components()) {
            if (!c->Enabled()) {
                continue;
            }
            const ComponentType* type = &c->Type();
            if (type == &meshType) {
                visual = static_cast<const MeshRenderer*>(c.get());
            } else if (type == &animatorType) {
                animator = static_cast<const Animator*>(c.get());
            } else if (type == &particleType) {
                const auto& effect = static_cast<const ParticleEffect&>(*c);
                if (!effect.IsPlaying()) {
                    continue;
                }
                // A burst: particles fly out from the object, fall and fade.
                const float t = effect.TimeSincePlay();
                const float life = std::max(effect.Duration(), 0.01f);
                const float fade = 1.0f - Clamp01(t / life);
                const Vec3 origin = object->GetTransform().Position();
                for (int i = 0; i < effect.Count(); ++i) {
                    const auto n = static_cast<std::uint32_t>(i);
                    const float yaw = Hash01(object->Sequence(), n * 3) * 2.0f * kPi;
                    const float rise = 0.3f + 0.7f * Hash01(object->Sequence(), n * 3 + 1);
                    const float speed =
                        effect.Speed() * (0.6f + 0.4f * Hash01(object->Sequence(), n * 3 + 2));
                    const Vec3 dir = Vec3{Cos(yaw), rise, Sin(yaw)}.Normalized();
                    const Vec3 p = origin + dir * (speed * t) + Vec3{0, -2.5f * t * t, 0};
                    Color color = effect.GetColor();
                    color.a *= fade;
                    AddInstance(
                        kParticleMesh,
                        Mat4::TRS(p, Quat::Identity(),
                                  Vec3::One() * (effect.ParticleSize() * (0.5f + 0.5f * fade))),
                        color);
                }
            } else if (type == &textType || type == &imageType) {
                const Canvas* canvas = object->GetComponentInParent<Canvas>();
                if (canvas != nullptr && !canvas->IsScreenOverlay()) {
                    continue;
                }
                screenElements_.push_back({canvas != nullptr ? canvas->SortOrder() : 0,
                                           c->Sequence(), c.get(), type == &textType});
            } else if (type == &worldTextType) {
                worldTexts_.push_back(static_cast<const WorldText*>(c.get()));
            }
        }
        if (animator != nullptr) {
            AddFigure(*object, *animator, visual, time);
        } else if (visual != nullptr) {
            const Vec3 size = visual->Size();
            const MeshRenderer::Shape shape = visual->GetShape();
            Mat4 model = object->GetTransform().LocalToWorld() *
                         Mat4::TRS(Vec3::Zero(), Quat::Identity(), size);
            if (shape == MeshRenderer::Shape::Arrow) {
                // Markers bob up and down to catch the eye.
                const float bob = kArrowBob * Sin(static_cast<float>(time) * kArrowBobRate);
                model = Mat4::TRS({0, bob, 0}, Quat::Identity(), Vec3::One()) * model;
            }
            AddInstance(MeshIndex(shape), model, visual->GetColor(), LookOf(*visual));
        }
    }
    std::stable_sort(
        screenElements_.begin(), screenElements_.end(),
        [](const ScreenElement& a, const ScreenElement& b) { return a.sortOrder < b.sortOrder; });
}

void Renderer::DrawInstances(GpuMesh& mesh, std::vector<Instance>& list) {
    if (list.empty()) {
        return;
    }
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.instanceBuffer);
    const std::size_t bytes = list.size() * sizeof(Instance);
    if (list.size() > mesh.instanceCapacity) {
        mesh.instanceCapacity = std::max(list.size(), mesh.instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.instanceCapacity * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), list.data());
    ++stats_.uploads;
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(list.size()));
    ++stats_.drawCalls;
    stats_.instances += static_cast<int>(list.size());
    stats_.triangles += mesh.indexCount / 3 * static_cast<int>(list.size());
}

bool Renderer::EnsureShadowMap() {
    if (shadowFramebuffer_ != 0) {
        return true;
    }
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a compared depth texture: each tap is a 2 x 2 blend.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // No shadow map on this driver: floor shadows stand in.
        glDeleteFramebuffers(1, &shadowFramebuffer_);
        glDeleteTextures(1, &shadowTexture_);
        shadowFramebuffer_ = shadowTexture_ = 0;
        quality_.shadows = RenderQuality::Shadows::Floor;
        return false;
    }
    return true;
}

bool Renderer::EnsureMultisample(int width, int height) {
    if (msaaFramebuffer_ != 0 && msaaWidth_ == width && msaaHeight_ == height &&
        msaaSamples_ == quality_.samples) {
        return true;
    }
    if (msaaFramebuffer_ == 0) {
        glGenFramebuffers(1, &msaaFramebuffer_);
        glGenRenderbuffers(1, &msaaColour_);
        glGenRenderbuffers(1, &msaaDepth_);
    }
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int samples = std::min(quality_.samples, static_cast<int>(maxSamples));
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColour_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              msaaDepth_);
    if (samples < 2 || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        quality_.samples = 1;  // drawn straight into the target from now on
        return false;
    }
    msaaWidth_ = width;
    msaaHeight_ = height;
    msaaSamples_ = quality_.samples;
    return true;
}

Mat4 Renderer::LightMatrix(Vec3 toLight) const {
    // The ground the camera sees: its frustum's edges down to the floor, no farther than
    // most of a lane (beyond, shadows would be a pixel or two and cost a sharper map
    // everywhere), plus the near corners.
    constexpr float kFarthest = 28.0f;
    Vec3 points[8];
    int count = 0;
    for (int corner = 0; corner < 4; ++corner) {
        const float x = (corner & 1) != 0 ? 1.0f : -1.0f;
        const float y = (corner & 2) != 0 ? 1.0f : -1.0f;
        const Vec3 nearPoint = TransformPoint(invViewProjection_, {x, y, -1.0f});
        const Vec3 farPoint = TransformPoint(invViewProjection_, {x, y, 1.0f});
        Vec3 dir = (farPoint - nearPoint).Normalized();
        float reach = kFarthest;
        if (dir.y < -1e-4f) {
            reach = std::min(reach, (floorY_ - nearPoint.y) / dir.y);
        }
        points[count++] = nearPoint;
        points[count++] = nearPoint + dir * std::max(reach, 0.0f);
    }
    Vec3 centre = Vec3::Zero();
    for (const Vec3& p : points) {
        centre = centre + p * (1.0f / 8.0f);
    }
    const Vec3 forward = -toLight;
    const Vec3 right = Cross(Vec3::Up(), forward).Normalized();
    const Vec3 up = Cross(forward, right);
    float radius = 1.0f;
    for (const Vec3& p : points) {
        const Vec3 d = p - centre;
        radius = std::max(radius, std::max(std::fabs(Dot(d, right)), std::fabs(Dot(d, up))));
    }
    radius += 1.5f;  // casters at the edge, as tall as a figure
    // Snapped to whole texels, so edges do not crawl as the camera follows the figure.
    const float texel = 2.0f * radius / static_cast<float>(kShadowMapSize);
    const float cr = std::floor(Dot(centre, right) / texel) * texel;
    const float cu = std::floor(Dot(centre, up) / texel) * texel;
    const float cf = Dot(centre, forward);
    const float depth = radius + 30.0f;
    Mat4 m;
    const Vec3 rows[3] = {right * (1.0f / radius), up * (1.0f / radius), forward * (1.0f / depth)};
    const float offsets[3] = {-cr / radius, -cu / radius, -cf / depth};
    for (int row = 0; row < 3; ++row) {
        m.At(row, 0) = rows[row].x;
        m.At(row, 1) = rows[row].y;
        m.At(row, 2) = rows[row].z;
        m.At(row, 3) = offsets[row];
    }
    return m;
}

void Renderer::DrawShadowMap(const Mat4& light) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    UseProgram(depth_);
    glUniformMatrix4fv(depth_.Uniform("uViewProjection"), 1, GL_FALSE, light.m);
    DrawCasters();
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::DrawLarge(const Mat4& light, Vec3 toLight, bool shadows) {
    std::sort(large_.begin(), large_.end(),
              [](const LargeInstance& x, const LargeInstance& y) { return x.face < y.face; });
    // In runs of one mesh and look: each run is one draw.
    for (std::size_t i = 0; i < large_.size();) {
        const int mesh = large_[i].mesh;
        const Look look = large_[i].look;
        run_.clear();
        for (; i < large_.size() && large_[i].mesh == mesh && large_[i].look == look; ++i) {
            run_.push_back(large_[i].instance);
        }
        if (Lit(look, shadows).Id() != currentProgram_) {
            UseLit(Lit(look, shadows), light, toLight);
        }
        DrawInstances(meshes_[static_cast<std::size_t>(mesh)], run_);
    }
}

void Renderer::DrawCasters() {
    for (GpuMesh& mesh : meshes_) {
        DrawInstances(mesh, mesh.casters);
    }
}

void Renderer::DrawFloorShadows(Vec3 toLight) {
    // Flattened along the light, the faces turned to it cover the whole outline of a closed
    // shape and keep their winding; the faces turned away land on the same pixels reversed,
    // so culling them halves the triangles and leaves the shadow as it was.
    glEnable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    UseProgram(floorShadow_);
    glUniformMatrix4fv(floorShadow_.Uniform("uViewProjection"), 1, GL_FALSE, viewProjection_.m);
    glUniform3f(floorShadow_.Uniform("uToLight"), toLight.x, toLight.y, toLight.z);
    glUniform1f(floorShadow_.Uniform("uFloorY"), floorY_);
    glUniform1f(floorShadow_.Uniform("uLift"), kFloorShadowLift);
    DrawCasters();
    glDisable(GL_STENCIL_TEST);
}

void Renderer::UseLit(ShaderProgram& program, const Mat4& light, Vec3 toLight) {
    UseProgram(program);
    glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, viewProjection_.m);
    glUniformMatrix4fv(program.Uniform("uLight"), 1, GL_FALSE, light.m);
    glUniform3f(program.Uniform("uToLight"), toLight.x, toLight.y, toLight.z);
    glUniform3f(program.Uniform("uEye"), eye_.x, eye_.y, eye_.z);
    glUniform1f(program.Uniform("uShadowTexel"), 1.0f / static_cast<float>(kShadowMapSize));
    glUniform1i(program.Uniform("uShadowMap"), 1);
}

void Renderer::Draw(const Scene& scene, int width, int height,
                    const std::vector<std::string>* overlayLines) {
    stats_ = {};
    currentProgram_ = 0;
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    const bool shadows = quality_.shadows == RenderQuality::Shadows::Map && EnsureShadowMap();
    const bool multisample = quality_.samples > 1 && EnsureMultisample(width, height);
    const GLuint drawInto = multisample ? msaaFramebuffer_ : static_cast<GLuint>(target);

    const Camera* camera = Camera::Main(scene);
    const Color background =
        camera != nullptr ? camera->BackgroundColor() : Color{0.1f, 0.1f, 0.12f, 1.0f};
    if (camera != nullptr) {
        viewProjection_ = camera->ProjectionMatrix() * camera->ViewMatrix();
        invViewProjection_ = viewProjection_.Inverse();
        eye_ = camera->GetTransform().Position();
        pixelsPerUnit_ =
            static_cast<float>(height) / (2.0f * Tan(camera->FieldOfView() * 0.5f * kDegToRad));
        // Frustum planes from the rows of the view-projection matrix.
        const Mat4& m = viewProjection_;
        for (int p = 0; p < 6; ++p) {
            const int row = p / 2;
            const float sign = (p % 2 == 0) ? 1.0f : -1.0f;
            float plane[4];
            for (int c = 0; c < 4; ++c) {
                plane[c] = m.At(3, c) + sign * m.At(row, c);
            }
            const float len =
                std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
            for (int c = 0; c < 4; ++c) {
                frustum_[static_cast<std::size_t>(p) * 4 + static_cast<std::size_t>(c)] =
                    plane[c] / (len > 0.0f ? len : 1.0f);
            }
        }
    }
    Collect(scene);

    // A warm light from high above, a little from the right and the front.
    const Vec3 toLight = Vec3{0.3f, 1.0f, -0.35f}.Normalized();
    Mat4 light;
    if (camera != nullptr && shadows) {
        // The frustum test culls for the camera; casters just outside it are few and short.
        light = LightMatrix(toLight);
        DrawShadowMap(light);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, drawInto);
    glViewport(0, 0, width, height);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClearStencil(0);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    if (camera != nullptr) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The world is left-handed (x right, y up, z forward) and GL's view space is
        // right-handed, so the view mirrors: outward faces, counter-clockwise in the world,
        // reach the screen clockwise.
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadows ? shadowTexture_ : 0);
        glActiveTexture(GL_TEXTURE0);
        for (int look = 0; look < kLookCount; ++look) {
            bool used = false;
            for (GpuMesh& mesh : meshes_) {
                auto& list = mesh.opaque[static_cast<std::size_t>(look)];
                if (list.empty()) {
                    continue;
                }
                if (!used) {
                    UseLit(Lit(static_cast<Look>(look), shadows), light, toLight);
                    used = true;
                }
                DrawInstances(mesh, list);
            }
        }
        DrawLarge(light, toLight, shadows);

        // Floor shadows and see-through things blend over the opaque scene without hiding it.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        if (!shadows) {
            DrawFloorShadows(toLight);
        }
        UseLit(Lit(Look::Plain, shadows), light, toLight);
        for (GpuMesh& mesh : meshes_) {
            DrawInstances(mesh, mesh.transparent);
        }
        DrawWorldTexts(*camera, height);
        glDepthMask(GL_TRUE);
    }
    DrawScreen(scene, width, height, overlayLines);
    glBindVertexArray(0);
    if (multisample) {
        // Resolve the samples into the framebuffer the caller bound.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        ++stats_.drawCalls;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

unsigned Renderer::FontTexture(int pixelSize) {
    if (auto it = fontTextures_.find(pixelSize); it != fontTextures_.end()) {
        return it->second;
    }
    const BakedFont& font = font_->At(pixelSize);
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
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

void Renderer::UseTexture(unsigned texture) {
    if (texture != boundTexture_ && !ui_.empty()) {
        // The batch so far belongs to the previous texture.
        FlushUi(screen_);
    }
    boundTexture_ = texture;
}

void Renderer::UseProgram(const ShaderProgram& program) {
    if (program.Id() != currentProgram_) {
        program.Use();
        currentProgram_ = program.Id();
        ++stats_.programChanges;
    }
}

void Renderer::FlushUi(const ShaderProgram& program) {
    if (ui_.empty()) {
        return;
    }
    UseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, boundTexture_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    if (ui_.size() > uiCapacity_) {
        uiCapacity_ = std::max(ui_.size(), uiCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiCapacity_ * sizeof(UiVertex)),
                     nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ui_.size() * sizeof(UiVertex)),
                    ui_.data());
    ++stats_.uploads;
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui_.size()));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(ui_.size() / 3);
    ui_.clear();
}

void Renderer::DrawWorldTexts(const Camera& camera, int height) {
    if (worldTexts_.empty()) {
        return;
    }
    const Transform& view = camera.GetTransform();
    const Vec3 eye = view.Position();
    const Vec3 forward = view.Forward();
    const Vec3 right = view.Right();
    const Vec3 up = view.Up();
    const float pixelsPerUnitAtOne =
        static_cast<float>(height) / (2.0f * Tan(camera.FieldOfView() * 0.5f * kDegToRad));
    UseProgram(world_);
    glUniformMatrix4fv(world_.Uniform("uViewProjection"), 1, GL_FALSE, viewProjection_.m);
    glDisable(GL_CULL_FACE);
    for (const WorldText* text : worldTexts_) {
        if (text->GetText().empty() || text->GetColor().a <= 0.0f) {
            continue;
        }
        const Transform& t = text->GetTransform();
        const Vec3 centre = t.Position();
        const float distance = Dot(centre - eye, forward);
        if (distance <= camera.NearClip()) {
            continue;
        }
        const float worldHeight = text->FontSize() * t.LossyScale().y;
        const int bake =
            BakeSize(std::clamp(worldHeight * pixelsPerUnitAtOne / distance, 12.0f, 128.0f));
        const float unit = worldHeight / static_cast<float>(bake);
        const BakedFont& font = font_->At(bake);
        const float width = font_->Width(text->GetText(), bake);
        glyphs_.clear();
        font_->Layout(text->GetText(), bake, {-width * 0.5f, -(font.ascent - font.descent) * 0.5f},
                      glyphs_);
        const unsigned texture = FontTexture(bake);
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
        const float rim = std::max(1.5f, static_cast<float>(bake) * 0.08f);
        const Color rimColor = OutlineFor(color);
        for (int i = 0; i < 8; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / 8.0f;
            emit({rim * Cos(a), rim * Sin(a)}, rimColor);
        }
        emit({0, 0}, color);
        ++stats_.texts;
    }
    FlushUi(world_);
}

void Renderer::AddQuad(Vec2 min, Vec2 max, Color color) {
    UseTexture(whiteTexture_);
    const auto v = [&](float x, float y) { ui_.push_back({x, y, 0, 0.5f, 0.5f, color}); };
    v(min.x, min.y);
    v(max.x, min.y);
    v(max.x, max.y);
    v(min.x, min.y);
    v(max.x, max.y);
    v(min.x, max.y);
}

void Renderer::AddTriangle(Vec2 a, Vec2 b, Vec2 c, Color color) {
    UseTexture(whiteTexture_);
    ui_.push_back({a.x, a.y, 0, 0.5f, 0.5f, color});
    ui_.push_back({b.x, b.y, 0, 0.5f, 0.5f, color});
    ui_.push_back({c.x, c.y, 0, 0.5f, 0.5f, color});
}

void Renderer::AddRing(Vec2 centre, float inner, float outer, Color color) {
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

void Renderer::AddScreenText(std::string_view text, float pixelSize, Vec2 at, Text::Alignment align,
                             Color color, bool outline) {
    if (text.empty() || color.a <= 0.0f || pixelSize <= 0.0f) {
        return;
    }
    const int bake = BakeSize(pixelSize);
    const float scale = pixelSize / static_cast<float>(bake);
    const BakedFont& font = font_->At(bake);
    const float width = font_->Width(text, bake) * scale;
    float left = at.x;
    if (align == Text::Alignment::Center) {
        left -= width * 0.5f;
    } else if (align == Text::Alignment::Right) {
        left -= width;
    }
    const float baseline = at.y - (font.ascent - font.descent) * 0.5f * scale;
    glyphs_.clear();
    font_->Layout(text, bake, {0, 0}, glyphs_);
    UseTexture(FontTexture(bake));
    // Whole pixels keep glyphs sharp when the text is drawn at its baked size.
    const float ox = std::round(left);
    const float oy = std::round(baseline);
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
        const float r = std::max(2.0f, pixelSize * 0.09f);
        const Color rim = OutlineFor(color);
        for (int i = 0; i < 12; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / 12.0f;
            emit({r * Cos(a), r * Sin(a)}, rim);
        }
    }
    emit({0, 0}, color);
    ++stats_.texts;
}

void Renderer::SetQuality(const RenderQuality& quality) {
    quality_ = quality;
    if (quality_.shadows == RenderQuality::Shadows::Auto) {
        quality_.shadows =
            softwareRasteriser_ ? RenderQuality::Shadows::Floor : RenderQuality::Shadows::Map;
    }
    if (quality_.samples <= 0) {
        quality_.samples = softwareRasteriser_ ? 1 : 4;
    }
}

void Renderer::SetTouchGuides(bool shown, float fullDragReferencePixels) {
    touchGuides_ = shown;
    fullDragPixels_ = fullDragReferencePixels;
}

void Renderer::DrawScreenElement(const ScreenElement& element, float uiScale) {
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
        AddScreenText("$", half.y * 1.4f, c, Text::Alignment::Center, paper, false);
    } else if (image.Sprite() == "arrow") {
        // An arrow pointing along the image's up, turned by its roll, with a dark rim.
        const float roll = t.EulerAngles().z * kDegToRad;
        const float cs = Cos(roll);
        const float sn = Sin(roll);
        const auto arrow = [&](Vec2 grow, Color fill) {
            const auto at = [&](float x, float y) {
                const float px = x * (half.x + grow.x);
                const float py = y * (half.y + grow.y);
                return Vec2{c.x + px * cs - py * sn, c.y + px * sn + py * cs};
            };
            AddTriangle(at(-1.0f, 0.1f), at(1.0f, 0.1f), at(0.0f, 1.0f), fill);
            AddTriangle(at(-0.4f, -1.0f), at(0.4f, -1.0f), at(0.4f, 0.1f), fill);
            AddTriangle(at(-0.4f, -1.0f), at(0.4f, 0.1f), at(-0.4f, 0.1f), fill);
        };
        arrow({rim * 1.6f, rim * 1.6f}, {0.05f, 0.05f, 0.07f, color.a});
        arrow({0, 0}, color);
    } else {
        AddQuad(c - half, c + half, color);
    }
}

void Renderer::DrawTouchGuides(const Scene& scene, float uiScale, int width, int height) {
    const Pointer& pointer = scene.GetPointer();
    const Color dark{0.05f, 0.05f, 0.07f, 0.55f};
    if (pointer.IsHeld()) {
        // The virtual joystick: a ring where the drag began, a knob where the finger is,
        // held inside the ring (its radius is the drag at full speed).
        const Vec2 centre = pointer.PressPosition();
        const float radius = fullDragPixels_ * uiScale;
        Vec2 knob = pointer.Position();
        const Vec2 d = knob - centre;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (length > radius) {
            knob = centre + d * (radius / length);
        }
        // A white band with thin dark edges, so it shows on light floors and dark ones.
        const float band = 7.0f * uiScale;
        const float edge = 2.0f * uiScale;
        const float inner = radius - band * 0.5f;
        const float outer = radius + band * 0.5f;
        AddRing(centre, 0.0f, inner - edge, {1.0f, 1.0f, 1.0f, 0.12f});
        AddRing(centre, inner - edge, inner, dark);
        AddRing(centre, outer, outer + edge, dark);
        AddRing(centre, inner, outer, {1.0f, 1.0f, 1.0f, 0.9f});
        AddRing(knob, 0.0f, 34.0f * uiScale, {0.05f, 0.05f, 0.07f, 0.7f});
        AddRing(knob, 0.0f, 30.0f * uiScale, {1.0f, 1.0f, 1.0f, 0.95f});
    }
    const double released = pointer.FirstReleaseTime();
    float alpha = 1.0f;
    if (released >= 0.0) {
        alpha = 1.0f - static_cast<float>((scene.GetTime().time - released) / kHintFadeSeconds);
    }
    if (alpha > 0.0f && !pointer.IsHeld()) {
        AddScreenText(kDragHint, 40.0f * uiScale,
                      {static_cast<float>(width) * 0.5f, static_cast<float>(height) * kHintHeight},
                      Text::Alignment::Center, {1.0f, 1.0f, 1.0f, std::min(alpha, 1.0f)}, true);
    }
}

void Renderer::DrawScreen(const Scene& scene, int width, int height,
                          const std::vector<std::string>* overlayLines) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    UseProgram(screen_);
    glUniform2f(screen_.Uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(screen_.Uniform("uTexture"), 0);
    ui_.clear();
    boundTexture_ = whiteTexture_;
    const float uiScale = Screen::ScaleFactorFor(width, height);

    for (const ScreenElement& element : screenElements_) {
        DrawScreenElement(element, uiScale);
    }
    if (touchGuides_) {
        DrawTouchGuides(scene, uiScale, width, height);
    }

    if (overlayLines != nullptr && !overlayLines->empty()) {
        // Bottom-left, clear of the HUD along the top.
        const float size = std::max(14.0f, static_cast<float>(height) / 55.0f);
        const float lineHeight = size * 1.25f;
        float longest = 0.0f;
        for (const std::string& line : *overlayLines) {
            longest = std::max(longest, font_->Width(line, BakeSize(size)));
        }
        const float bottom = 8.0f;
        const float top = bottom + lineHeight * static_cast<float>(overlayLines->size()) + 8.0f;
        AddQuad({4.0f, bottom - 4.0f}, {16.0f + longest, top}, {0.0f, 0.0f, 0.0f, 0.7f});
        float y = top - lineHeight * 0.5f - 4.0f;
        for (const std::string& line : *overlayLines) {
            AddScreenText(line, size, {10.0f, y}, Text::Alignment::Left, {0.9f, 1.0f, 0.6f, 1.0f},
                          false);
            y -= lineHeight;
        }
    }
    FlushUi(screen_);
    glDisable(GL_BLEND);
}

RgbaImage Renderer::ReadPixels(int width, int height) const {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL rows start at the bottom; files start at the top.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = &image.pixels[static_cast<std::size_t>(y) * row];
        std::uint8_t* b = &image.pixels[static_cast<std::size_t>(height - 1 - y) * row];
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        image.pixels[i] = 255;
    }
    return image;
}

}  // namespace pinfall
