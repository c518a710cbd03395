/*
 * Draws a scene as one frame: shadows, solid shapes, see-through shapes, then the flat screen
 * elements. Draw works out the camera's matrix, frustum, eye and pixel scale first, because
 * Collect needs them to cull and to choose detail as it sorts the scene's objects into lists held
 * by each GpuMesh. The shadow map and the lit passes then draw from those lists, which are
 * refilled each frame. Large shapes wait in a list of their own and are drawn after the other
 * solid ones. Everything may go through a multisampled framebuffer that is resolved at the end
 * into the one the caller had bound.
 */
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/animation/FigureRig.h"
#include "engine/render/EmbeddedShaders.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/ScreenPanelPainter.h"
#include "platform/animation/Animator.h"
#include "platform/core/FloatMaths.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ParticleEffect.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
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
// How far (units) and how fast (radians a second) arrows bob.
constexpr float kArrowBob = 0.15f;
// 0.8 bobs a second, so one full bob takes 1.25 seconds.
constexpr float kArrowBobRate = 2.0f * kPi * 0.8f;
// How much of a cut-away wall still shows while it stands in front of the player's figure:
// enough to tell where the wall runs, too little to hide anyone behind it.
constexpr float kCutawayAlpha = 0.22f;

void Store(const Mat4& m, float* out) {
    std::memcpy(out, m.m, sizeof(m.m));
}

// Matrices are stored column by column. Columns 0 to 2 are the model's axes with their scale, so
// their lengths give its size, and column 3 is its position.
Vec3 Column(const Mat4& m, int c) {
    return {m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]};
}

// A repeatable pseudo-random number in [0, 1) from two integers.
float Hash01(std::uint64_t a, std::uint32_t b) {
    std::uint64_t x = a * 0x9E3779B97F4A7C15ull + b * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    // The shift leaves 24 bits, which a float holds exactly, so the result cannot round up to 1.
    return static_cast<float>(x >> 40) / static_cast<float>(1ull << 24);
}

constexpr int MeshIndex(MeshRenderer::Shape shape) {
    return static_cast<int>(shape);
}

}  // namespace

std::unique_ptr<Renderer> Renderer::Create(const char* shaderVersionLine, std::string& error) {
    std::unique_ptr<Renderer> renderer(new Renderer());
    if (!renderer->Init(shaderVersionLine, error)) {
        return nullptr;
    }
    return renderer;
}

// GL ignores the name 0, so this also holds when no multisampled framebuffer was made. The GL
// context must still be current.
Renderer::~Renderer() {
    glDeleteFramebuffers(1, &msaaFramebuffer_);
    glDeleteRenderbuffers(1, &msaaColour_);
    glDeleteRenderbuffers(1, &msaaDepth_);
}

// Compiles the shaders, uploads the meshes and links them into detail chains, then sets up the
// flat drawing and picks the quality. It stops at the first failure with `error` set, and Create
// then discards the renderer.
bool Renderer::Init(const char* versionLine, std::string& error) {
    const char* litVertex = FindEmbeddedShader("lit.vert", error);
    const char* litFragment = FindEmbeddedShader("lit.frag", error);
    if (litVertex == nullptr || litFragment == nullptr) {
        return false;
    }
    // One program for each look, with and without the shadow map. The variants share one source
    // and differ in the defines put in front of it; the version line leads because GLSL wants it
    // before anything else.
    for (int look = 0; look < kSurfaceLookCount; ++look) {
        for (const bool shadowed : {false, true}) {
            const std::string prefix = std::string(versionLine) + "\n#define LOOK " +
                                       std::to_string(look) + "\n#define SHADOW " +
                                       (shadowed ? "1" : "0");
            if (!Lit(static_cast<SurfaceLook>(look), shadowed)
                     .Build("lit", prefix.c_str(), litVertex, litFragment, error)) {
                return false;
            }
        }
    }
    if (!shadows_.Init(versionLine, error)) {
        return false;
    }
    // Indexed by MeshRenderer::Shape, then the coarser versions.
    meshes_[MeshIndex(MeshRenderer::Shape::Box)].Upload(MeshBuilder::Box());
    meshes_[MeshIndex(MeshRenderer::Shape::Sphere)].Upload(MeshBuilder::Sphere(16, 10));
    meshes_[MeshIndex(MeshRenderer::Shape::Cylinder)].Upload(MeshBuilder::Cylinder());
    meshes_[MeshIndex(MeshRenderer::Shape::Capsule)].Upload(MeshBuilder::Capsule());
    meshes_[MeshIndex(MeshRenderer::Shape::Plane)].Upload(MeshBuilder::Plane());
    meshes_[MeshIndex(MeshRenderer::Shape::Pin)].Upload(MeshBuilder::Pin(12));
    meshes_[MeshIndex(MeshRenderer::Shape::Arrow)].Upload(MeshBuilder::Arrow());
    meshes_[kParticleMesh].Upload(MeshBuilder::Sphere(8, 5));
    meshes_[kFigureSphereMesh].Upload(MeshBuilder::Sphere(12, 8));
    meshes_[kFigureCapsuleMesh].Upload(MeshBuilder::Capsule(10, 3));
    meshes_[kTinySphereMesh].Upload(MeshBuilder::Sphere(6, 4));
    meshes_[kThinCapsuleMesh].Upload(MeshBuilder::Capsule(6, 2));
    meshes_[kSlimCapsuleMesh].Upload(MeshBuilder::Capsule(8, 2));
    meshes_[kSpeckSphereMesh].Upload(MeshBuilder::Sphere(4, 2));
    meshes_[kSpeckCapsuleMesh].Upload(MeshBuilder::Capsule(4, 1));
    const auto& profile = MeshBuilder::PinProfile();
    for (const auto& [mesh, step, slices] :
         {std::array<int, 3>{kFarPinMesh, 2, 8}, std::array<int, 3>{kDistantPinMesh, 3, 6},
          std::array<int, 3>{kSpeckPinMesh, 4, 4}}) {
        // Every other (third, fourth) point of the outline, its crown kept.
        std::vector<MeshBuilder::ProfilePoint> coarse;
        // With ten points and a step of 4 this keeps points 0, 4 and 8, and then 9, the crown.
        // Without the second test the pin would lose its top.
        for (std::size_t i = 0; i < profile.size(); ++i) {
            if (i % static_cast<std::size_t>(step) == 0 || i + 1 == profile.size()) {
                coarse.push_back(profile[i]);
            }
        }
        meshes_[static_cast<std::size_t>(mesh)].Upload(MeshBuilder::Lathe(coarse, slices));
    }
    for (const int capsule : {MeshIndex(MeshRenderer::Shape::Capsule), kFigureCapsuleMesh,
                              kSlimCapsuleMesh, kThinCapsuleMesh, kSpeckCapsuleMesh}) {
        // Capsules are 2 units tall, so they reach 1 from the centre along y. Culling, the caster
        // height and the sorting of large things all rely on this.
        meshes_[static_cast<std::size_t>(capsule)].halfExtent = {0.5f, 1.0f, 0.5f};
    }
    // Each mesh first casts its own shape. This has to run before the coarser shadow meshes are
    // set further down, or it would overwrite them.
    for (int mesh = 0; mesh < kMeshCount; ++mesh) {
        meshes_[static_cast<std::size_t>(mesh)].shadow = mesh;
    }
    const int sphere = MeshIndex(MeshRenderer::Shape::Sphere);
    const int capsule = MeshIndex(MeshRenderer::Shape::Capsule);
    const int pin = MeshIndex(MeshRenderer::Shape::Pin);
    // The last argument is the slice count of the coarser mesh, not of the one being linked: it
    // must match what that mesh was uploaded with, or the switch comes at the wrong size.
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

    // The font and the flat things' buffers after the meshes, in the order the GL has always
    // been given them.
    if (!ui_.Init(versionLine, error)) {
        return false;
    }

    // One check for all the GL calls above, as an error stays set until it is read.
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL set-up failed with error " + std::to_string(e);
        return false;
    }
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string rendererName = name != nullptr ? name : "";
    // Looks for a software driver by name. A driver that gives no name is taken for hardware.
    softwareRasteriser_ = rendererName.find("llvmpipe") != std::string::npos ||
                          rendererName.find("softpipe") != std::string::npos ||
                          rendererName.find("Software") != std::string::npos;
    // Settles the automatic settings, which could not be done before softwareRasteriser_ was
    // known.
    SetQuality(quality_);
    return true;
}

void Renderer::Chain(int mesh, int coarser, int slices) {
    GpuMesh& m = meshes_[static_cast<std::size_t>(mesh)];
    m.coarser = coarser;
    // A regular polygon of n sides inside a circle d pixels across strays from it by
    // d / 2 * (1 - cos(pi / n)) at most: half a pixel at this width.
    m.coarserBelow = 1.0f / (1.0f - Cos(kPi / static_cast<float>(slices)));
}

// Walks down the chain while the next coarser mesh is still good enough at this width. A sphere 10
// pixels across passes 29.3 and 13.1 but not 7.5, so it stops at the mesh with 8 slices. A mesh
// with a negative `coarser` ends the walk, so a chain must not loop back on itself.
int Renderer::Detail(int mesh, float pixels) const {
    while (meshes_[static_cast<std::size_t>(mesh)].coarser >= 0 &&
           pixels < meshes_[static_cast<std::size_t>(mesh)].coarserBelow) {
        mesh = meshes_[static_cast<std::size_t>(mesh)].coarser;
    }
    return mesh;
}

// Tests a sphere around the shape's box: the radius is the box's half diagonal after scaling, so a
// cube 2 units wide gets about 1.73. Something just outside the view may pass, which costs a
// little drawing but hides nothing. The planes must have unit normals for the distance to compare
// with the radius.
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

SurfaceLook Renderer::LookOf(const MeshRenderer& visual) {
    const Material* material = visual.GetMaterial();
    if (material == nullptr) {
        return SurfaceLook::Plain;
    }
    // The material's name picks the look, matched exactly and with its case, so renaming a
    // material in a scene can change how it is drawn.
    const std::string& name = material->name;
    if (name == "Lane") {
        return SurfaceLook::Lane;
    }
    if (name == "Floor") {
        return SurfaceLook::Carpet;
    }
    if (name == "Wall") {
        return SurfaceLook::Wall;
    }
    if (name == "Pin") {
        return SurfaceLook::Pin;
    }
    if (name == "Brick") {
        return SurfaceLook::Brick;
    }
    return SurfaceLook::Plain;
}

// Files one shape under the mesh, look and pass it will be drawn with. `mesh` is the finest
// version wanted; the one drawn may be coarser. A shape outside the camera's view is dropped here,
// and its shadow with it.
void Renderer::AddInstance(int mesh, const Mat4& model, Color color, SurfaceLook look,
                           bool mayCast) {
    GpuMesh& target = meshes_[static_cast<std::size_t>(mesh)];
    if (!Visible(model, target.halfExtent)) {
        return;
    }
    MeshInstance instance;
    Store(model, instance.model);
    instance.color = color;
    // Round shapes in the detail their width on screen needs (a unit shape is one across x
    // and z), and their shadows likewise.
    int drawn = mesh;
    int shadow = target.shadow;
    if (target.coarser >= 0) {
        const float across = std::max(Column(model, 0).Length(), Column(model, 2).Length());
        // pixelsPerUnit_ holds for a distance of 1, so it is divided by the distance to the eye:
        // 0.4 units across at 1000 pixels a unit and 20 units away is 20 pixels. The lower bound
        // avoids dividing by zero when the eye sits at the centre.
        const float pixels =
            across * pixelsPerUnit_ / std::max(Distance(Column(model, 3), eye_), 0.01f);
        drawn = Detail(mesh, pixels);
        // At 20 pixels a full sphere is lit with the mesh of 12 slices. Its shadow starts from the
        // one of 8 slices and is judged at 10 pixels, which is above that mesh's limit of 7.5, so
        // it stays there.
        shadow = Detail(shadow, pixels * kShadowDetail);
    }
    GpuMesh& lit = meshes_[static_cast<std::size_t>(drawn)];
    // See-through shapes leave here, so they cast no shadow, and their look is dropped: Draw gives
    // them all the plain one.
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
        // The products use half extents, so each is a quarter of the real face area. That does not
        // matter, as the value only serves to order the large things.
        const float face = std::max({a * b, b * c, a * c});
        large_.push_back({face, drawn, look, instance});
        return;
    }
    lit.opaque[static_cast<std::size_t>(look)].push_back(instance);
    // The top must also clear the floor by more than the lift, so something sunk into the floor
    // casts nothing.
    if (mayCast && tall >= kLeastCasterHeight && wide <= kLongestCaster &&
        top > floorY_ + ShadowPass::kFloorShadowLift) {
        // The caster goes to the shadow mesh's list, which may belong to another mesh than the lit
        // one, so one shape can sit in the lists of two meshes.
        meshes_[static_cast<std::size_t>(shadow)].casters.push_back(instance);
    }
}

// Poses a figure from its animator's state and files its parts as separate shapes. `visual` may be
// null: the figure then takes a default blue, and FigureRig::Height is asked with the null.
void Renderer::AddFigure(const Object& object, const Animator& animator, const MeshRenderer* visual,
                         double time) {
    FigureState state;
    try {
        state = animator.Figure();
    } catch (const std::exception&) {
        // A figure whose controller cannot be read still stands there, idle; the scene
        // check reports the controller itself.
        state = FigureState{};
    }
    // The phase runs 1.7 cycles a second. The offset from the sequence number keeps a crowd from
    // stepping in time: neighbours in sequence are 0.7 apart.
    state.walkPhase = static_cast<float>(time * 2.0 * kPi * 1.7) +
                      static_cast<float>(object.Sequence() % 97) * 0.7f;

    // A figure stands on its object's origin (its feet there), as tall as its visual.
    const float height = FigureRig::Height(visual);
    const Color body = visual != nullptr ? visual->GetColor() : Color{0.3f, 0.5f, 0.9f, 1.0f};
    const Mat4 figure = object.GetTransform().LocalToWorld() *
                        Mat4::TRS(Vec3::Zero(), Quat::Identity(), Vec3::One() * height);
    // The whole figure is tested first, as a cube one figure height wide centred half that height
    // above the feet, so that figures out of view are not even posed. Those do not count in the
    // statistics either.
    if (!Visible(figure * Mat4::TRS({0, 0.5f, 0}, Quat::Identity(), Vec3::One()),
                 {0.5f, 0.5f, 0.5f})) {
        return;
    }
    parts_.clear();
    FigurePoser::Pose(state, body, parts_);
    for (const FigurePart& part : parts_) {
        int mesh = MeshIndex(part.shape);
        // The size test reads the part's transform before the figure's height is applied, so the
        // limit is a share of the body's height and a hand counts as tiny on a tall figure too.
        if (part.shape == MeshRenderer::Shape::Sphere) {
            // Hands are tiny: the particle's few faces are plenty.
            mesh = part.transform.At(0, 0) < 0.12f ? kParticleMesh : kFigureSphereMesh;
        } else if (part.shape == MeshRenderer::Shape::Capsule) {
            mesh = kFigureCapsuleMesh;
        }
        AddInstance(mesh, figure * part.transform, part.color, SurfaceLook::Plain,
                    part.castsShadow);
    }
    ++draw_.Stats().figures;
}

// Goes through the scene twice, because AddInstance compares each caster with floorY_ and the
// floor may come after other objects. The camera values in Draw must be set before this runs.
void Renderer::Collect(const Scene& scene) {
    for (GpuMesh& m : meshes_) {
        for (auto& list : m.opaque) {
            list.clear();
        }
        m.casters.clear();
        m.transparent.clear();
    }
    ui_.BeginFrame();
    large_.clear();

    // Components are told apart by the address of their type, so the casts below depend on an
    // exact match.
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
                // Of a plane of 20 by 10 and one of 4 by 4, the first wins with 200 against 16.
                // With no plane in the scene the floor stays at height 0.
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
        // Visual and animator are only remembered here and drawn after the loop, since an animator
        // turns the visual into a figure whichever of the two comes first. If an object has
        // several of one kind, the last enabled one counts.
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
                // Kept above zero for the division in the next line.
                const float life = std::max(effect.Duration(), 0.01f);
                const float fade = 1.0f - Clamp01(t / life);
                const Vec3 origin = object->GetTransform().Position();
                for (int i = 0; i < effect.Count(); ++i) {
                    const auto n = static_cast<std::uint32_t>(i);
                    // Each particle takes three numbers of its own, n * 3 and the two after it.
                    // They depend on the object and the index alone, so a particle keeps its path
                    // from frame to frame without being stored.
                    const float yaw = Hash01(object->Sequence(), n * 3) * 2.0f * kPi;
                    const float rise = 0.3f + 0.7f * Hash01(object->Sequence(), n * 3 + 1);
                    const float speed =
                        effect.Speed() * (0.6f + 0.4f * Hash01(object->Sequence(), n * 3 + 2));
                    const Vec3 dir = Vec3{Cos(yaw), rise, Sin(yaw)}.Normalized();
                    // Straight flight plus a fall of 2.5 units after one second, growing with the
                    // square of the time.
                    const Vec3 p = origin + dir * (speed * t) + Vec3{0, -2.5f * t * t, 0};
                    Color color = effect.GetColor();
                    // Halfway through its life a particle has half its alpha and, by the scale
                    // below, three quarters of its size.
                    color.a *= fade;
                    AddInstance(
                        kParticleMesh,
                        Mat4::TRS(p, Quat::Identity(),
                                  Vec3::One() * (effect.ParticleSize() * (0.5f + 0.5f * fade))),
                        color);
                }
            } else if (type == &textType || type == &imageType) {
                const Canvas* canvas = object->GetComponentInParent<Canvas>();
                // Text and images without any canvas are still drawn, at sort order 0; those on a
                // canvas that is not a screen overlay are skipped.
                if (canvas != nullptr && !canvas->IsScreenOverlay()) {
                    continue;
                }
                ui_.AddScreenElement(canvas != nullptr ? canvas->SortOrder() : 0, *c,
                                     type == &textType);
            } else if (type == &worldTextType) {
                ui_.AddWorldText(static_cast<const WorldText&>(*c));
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
                // Multiplied from the left, so the arrow moves along the world's y axis however
                // its object is turned or scaled.
                model = Mat4::TRS({0, bob, 0}, Quat::Identity(), Vec3::One()) * model;
            }
            Color color = visual->GetColor();
            // The lowered alpha sends the wall to the see-through list, where it writes no depth
            // and casts no shadow. Taking the minimum keeps a wall that is already fainter as it
            // is.
            if (visual->Cutaway() && sight_.Crosses(model)) {
                color.a = std::min(color.a, kCutawayAlpha);
            }
            AddInstance(MeshIndex(shape), model, color, LookOf(*visual));
        }
    }
}

// Makes or resizes the multisampled framebuffer, and returns false when the frame has to be drawn
// straight into the caller's. It leaves its own framebuffer bound after a rebuild, so the caller
// must bind the one it wants.
bool Renderer::EnsureMultisample(int width, int height) {
    // Compares with the samples asked for, not those granted: if 8 are asked for and the driver
    // allows 4, comparing the granted number would rebuild the buffers every frame.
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
        // Stops Draw from trying again each frame; a later SetQuality can ask for samples anew.
        quality_.samples = 1;  // drawn straight into the target from now on
        return false;
    }
    msaaWidth_ = width;
    msaaHeight_ = height;
    msaaSamples_ = quality_.samples;
    return true;
}

void Renderer::DrawLarge(const Mat4& light, Vec3 toLight, bool shadows) {
    // Smallest face first. Things of equal face may come in any order, which can change the number
    // of draws but not the purpose of the sort.
    std::sort(large_.begin(), large_.end(),
              [](const LargeInstance& x, const LargeInstance& y) { return x.face < y.face; });
    // In runs of one mesh and look: each run is one draw.
    for (std::size_t i = 0; i < large_.size();) {
        // Only neighbours are joined, to keep the sorted order: the meshes A, A, B, A take three
        // draws, not two.
        const int mesh = large_[i].mesh;
        const SurfaceLook look = large_[i].look;
        run_.clear();
        for (; i < large_.size() && large_[i].mesh == mesh && large_[i].look == look; ++i) {
            run_.push_back(large_[i].instance);
        }
        if (!draw_.IsCurrent(Lit(look, shadows))) {
            UseLit(Lit(look, shadows), light, toLight);
        }
        meshes_[static_cast<std::size_t>(mesh)].Draw(run_, draw_.Stats());
    }
}

// Makes the program current and sets its uniforms for the frame. Each program keeps its own
// uniform values, so this is needed whenever the lit pass moves to another one.
void Renderer::UseLit(ShaderProgram& program, const Mat4& light, Vec3 toLight) {
    draw_.UseProgram(program);
    glUniformMatrix4fv(program.Uniform("uViewProjection"), 1, GL_FALSE, viewProjection_.m);
    glUniformMatrix4fv(program.Uniform("uLight"), 1, GL_FALSE, light.m);
    glUniform3f(program.Uniform("uToLight"), toLight.x, toLight.y, toLight.z);
    glUniform3f(program.Uniform("uEye"), eye_.x, eye_.y, eye_.z);
    glUniform1f(program.Uniform("uShadowTexel"), 1.0f / static_cast<float>(ShadowPass::kMapSize));
    // Texture unit 1, where Draw binds the shadow map.
    glUniform1i(program.Uniform("uShadowMap"), 1);
}

// Draws into whichever framebuffer is bound on entry and leaves it bound at the end. Without a
// camera only the background and the screen elements appear.
void Renderer::Draw(const Scene& scene, int width, int height,
                    const std::vector<std::string>* overlayLines, std::string_view banner) {
    draw_.BeginFrame();
    GLint target = 0;
    // Noted before the shadow and multisample set-up, which may bind framebuffers of their own.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    bool shadows = quality_.shadows == RenderQuality::Shadows::Map;
    if (shadows && !shadows_.EnsureMap()) {
        // No shadow map on this driver: floor shadows stand in.
        quality_.shadows = RenderQuality::Shadows::Floor;
        shadows = false;
    }
    const bool multisample = quality_.samples > 1 && EnsureMultisample(width, height);
    const GLuint drawInto = multisample ? msaaFramebuffer_ : static_cast<GLuint>(target);

    const Camera* camera = Camera::Main(scene);
    const Color background =
        camera != nullptr ? camera->BackgroundColor() : Color{0.1f, 0.1f, 0.12f, 1.0f};
    if (camera != nullptr) {
        viewProjection_ = camera->ProjectionMatrix() * camera->ViewMatrix();
        invViewProjection_ = viewProjection_.Inverse();
        eye_ = camera->GetTransform().Position();
        sight_.Aim(*camera);
        // Pixels that one unit covers at distance 1. A height of 1080 and a field of view of 60
        // degrees give 1080 / (2 * 0.577), about 935.
        pixelsPerUnit_ =
            static_cast<float>(height) / (2.0f * Tan(camera->FieldOfView() * 0.5f * kDegToRad));
        // Frustum planes from the rows of the view-projection matrix.
        const Mat4& m = viewProjection_;
        // A point is inside the clip volume when -w <= x <= w, and likewise for y and z, so each
        // plane is the w row plus or minus one axis row. For p = 3 the row is 1 and the sign -1,
        // which gives w - y >= 0, the upper edge.
        for (int p = 0; p < 6; ++p) {
            const int row = p / 2;
            const float sign = (p % 2 == 0) ? 1.0f : -1.0f;
            float plane[4];
            for (int c = 0; c < 4; ++c) {
                plane[c] = m.At(3, c) + sign * m.At(row, c);
            }
            // Scaled to unit normals, so that Visible gets distances in world units.
            const float len =
                std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
            for (int c = 0; c < 4; ++c) {
                frustum_[static_cast<std::size_t>(p) * 4 + static_cast<std::size_t>(c)] =
                    plane[c] / (len > 0.0f ? len : 1.0f);
            }
        }
    }
    if (camera == nullptr) {
        // Drops the last camera's sight lines, so no wall is cut away for a view that is gone.
        sight_ = SightLines();
    }
    Collect(scene);

    // A warm light from high above, a little from the right and the front.
    const Vec3 toLight = Vec3{0.3f, 1.0f, -0.35f}.Normalized();
    Mat4 light;
    if (camera != nullptr && shadows) {
        // The frustum test culls for the camera; casters just outside it are few and short.
        light = shadows_.LightMatrix(toLight, invViewProjection_, floorY_);
        // Must come after Collect, which fills the caster lists and finds floorY_, and before the
        // frame's own framebuffer and viewport are bound.
        shadows_.DrawMap(light, meshes_);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, drawInto);
    glViewport(0, 0, width, height);
    glClearColor(background.r, background.g, background.b, 1.0f);
    // glClear obeys the write masks, so depth and stencil writing must be on here or the last
    // frame's values would remain.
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
        glBindTexture(GL_TEXTURE_2D, shadows ? shadows_.MapTexture() : 0);
        // Back to unit 0, so that later texture bindings do not replace the shadow map on unit 1.
        glActiveTexture(GL_TEXTURE0);
        // Looks on the outside and meshes on the inside, so a program is set up at most once per
        // look here, and not at all when nothing uses it.
        for (int look = 0; look < kSurfaceLookCount; ++look) {
            bool used = false;
            for (GpuMesh& mesh : meshes_) {
                auto& list = mesh.opaque[static_cast<std::size_t>(look)];
                if (list.empty()) {
                    continue;
                }
                if (!used) {
                    UseLit(Lit(static_cast<SurfaceLook>(look), shadows), light, toLight);
                    used = true;
                }
                mesh.Draw(list, draw_.Stats());
            }
        }
        DrawLarge(light, toLight, shadows);

        // Floor shadows and see-through things blend over the opaque scene without hiding it.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The depth test stays on, so solid things still hide what lies behind them; only the
        // writing stops.
        glDepthMask(GL_FALSE);
        if (!shadows) {
            shadows_.DrawFloorShadows(toLight, viewProjection_, floorY_, meshes_);
        }
        // Set up again because the passes before it may have left another program current.
        UseLit(Lit(SurfaceLook::Plain, shadows), light, toLight);
        for (GpuMesh& mesh : meshes_) {
            mesh.Draw(mesh.transparent, draw_.Stats());
        }
        ui_.DrawWorldTexts(*camera, viewProjection_, height);
        glDepthMask(GL_TRUE);
    }
    // Drawn before the resolve, into the same framebuffer as the scene, so the multisampling
    // covers it too.
    DrawScreen(scene, width, height, overlayLines, banner);
    glBindVertexArray(0);
    if (multisample) {
        // Resolve the samples into the framebuffer the caller bound.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
        // Source and target rectangles are the same size, which GL requires when it resolves a
        // multisampled framebuffer.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        ++draw_.Stats().drawCalls;
    }
    // Binds it for reading as well as drawing, so a ReadPixels that follows gets the finished
    // picture.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
}

// Replaces the automatic values with real ones: Auto shadows and a sample count of 0 or less. Draw
// may lower either later if the driver cannot provide it, and that lasts until the next call here.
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
    touchGuides_.Set(shown, fullDragReferencePixels);
}

// Later things cover earlier ones: the scene's own elements, the touch guides, the statistics, the
// banner and last the panel. The banner's dimming therefore darkens all before it but not the
// panel.
void Renderer::DrawScreen(const Scene& scene, int width, int height,
                          const std::vector<std::string>* overlayLines, std::string_view banner) {
    ui_.BeginScreen(width, height);
    const float uiScale = Screen::ScaleFactorFor(width, height);
    ui_.DrawScreenElements(uiScale);
    if (touchGuides_.Shown()) {
        touchGuides_.Draw(ui_, scene, uiScale, width, height);
    }
    if (overlayLines != nullptr && !overlayLines->empty()) {
        ui_.DrawOverlay(*overlayLines, height);
    }
    if (!banner.empty()) {
        // Dimmed, so the word reads over any floor and the still picture looks stopped.
        const Vec2 size{static_cast<float>(width), static_cast<float>(height)};
        ui_.AddQuad({0.0f, 0.0f}, size, {0.0f, 0.0f, 0.0f, 0.45f});
        ui_.AddScreenText(banner, 72.0f * uiScale, size * 0.5f, Text::Alignment::Center,
                          {1.0f, 1.0f, 1.0f, 1.0f}, true);
    }
    if (panel_ != nullptr) {
        ScreenPanelPainter::Draw(ui_, *panel_, uiScale, width, height);
    }
    ui_.EndScreen();
}

// Reads the framebuffer bound for reading, so it belongs after Draw and before anything else is
// bound. The size should be the one that was drawn.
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
    // Swaps each row with its mirror. With 5 rows it swaps 0 with 4 and 1 with 3, and row 2 stays
    // where it is.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = &image.pixels[static_cast<std::size_t>(y) * row];
        std::uint8_t* b = &image.pixels[static_cast<std::size_t>(height - 1 - y) * row];
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // Blending also changes the alpha in the framebuffer, so without this a saved picture could be
    // see-through where glass or shadows were drawn.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        image.pixels[i] = 255;
    }
    return image;
}

}  // namespace pinfall
