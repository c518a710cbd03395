#pragma once

#include <span>
#include <string>

#include "engine/render/DrawState.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/ShaderProgram.h"
#include "platform/core/Math.h"

namespace pinfall {

// How objects shade others under the light: either a shadow map, drawn from the light
// before the scene, or each caster flattened onto the floor after the opaque scene (see
// RenderQuality::Shadows). It draws the casters the renderer has collected on each mesh.
// Needs a current GL context.
class ShadowPass {
  public:
    // The shadow map's width and height, in texels.
    static constexpr int kMapSize = 2048;
    // Floor shadows lie this far above the floor: over the lane beds (0.1 high) and gutters
    // on it, so pins and rolling balls shade their lane too.
    static constexpr float kFloorShadowLift = 0.11f;

    explicit ShadowPass(DrawState& state) : state_(state) {}
    ShadowPass(const ShadowPass&) = delete;
    ShadowPass& operator=(const ShadowPass&) = delete;
    ~ShadowPass();

    // Builds the depth and floor-shadow shaders; on failure returns false with `error`.
    bool Init(const char* versionLine, std::string& error);
    // Makes the shadow map on first use; false when the driver has none to give.
    bool EnsureMap();
    unsigned MapTexture() const { return mapTexture_; }
    // The light's view of what the camera sees (`invViewProjection` takes its clip space to
    // the world), for the shadow map.
    Mat4 LightMatrix(Vec3 toLight, const Mat4& invViewProjection, float floorY) const;
    // Every mesh's casters into the shadow map, seen through `light`.
    void DrawMap(const Mat4& light, std::span<GpuMesh> meshes);
    // Every mesh's casters flattened onto the floor at `floorY`, into the bound framebuffer.
    void DrawFloorShadows(Vec3 toLight, const Mat4& viewProjection, float floorY,
                          std::span<GpuMesh> meshes);

  private:
    void DrawCasters(std::span<GpuMesh> meshes);

    DrawState& state_;
    ShaderProgram floorShadow_;
    ShaderProgram depth_;
    unsigned mapFramebuffer_ = 0;
    unsigned mapTexture_ = 0;
};

}  // namespace pinfall
