#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/render/DrawState.h"
#include "platform/core/Math.h"

namespace pinfall {

struct MeshData;

// Procedural surfaces, chosen by material name (see docs/window.md); each has its own
// shader, so a software rasteriser runs only the surface it draws.
enum class SurfaceLook { Plain = 0, Lane = 1, Carpet = 2, Wall = 3, Pin = 4, Brick = 5 };
inline constexpr int kSurfaceLookCount = 6;

// Per-instance data: the model matrix and the colour.
struct MeshInstance {
    float model[16];
    Color color;
};

// A shape on the GPU with its per-frame instance lists. Needs a current GL context.
class GpuMesh {
  public:
    GpuMesh() = default;
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;
    ~GpuMesh();

    // Puts the shape's vertices and indices on the GPU, with room for instances.
    void Upload(const MeshData& data);
    // One instanced draw of `list`, its instances written into the instance buffer first.
    void Draw(const std::vector<MeshInstance>& list, RenderStats& stats);

    // Half the unit shape's size along each axis (a capsule is two units tall).
    Vec3 halfExtent{0.5f, 0.5f, 0.5f};
    // A round shape's next coarser mesh (-1: none) and the width on screen, in pixels,
    // below which it serves: there its outline strays from this one's by under half a
    // pixel.
    int coarser = -1;
    float coarserBelow = 0.0f;
    // The mesh its shadow is cast with: the outline is all a shadow shows.
    int shadow = 0;
    std::array<std::vector<MeshInstance>, kSurfaceLookCount> opaque;  // by SurfaceLook
    std::vector<MeshInstance> transparent;
    std::vector<MeshInstance> casters;  // the opaque ones that cast shadows

  private:
    unsigned vao_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    unsigned instanceBuffer_ = 0;
    std::size_t instanceCapacity_ = 0;
    int indexCount_ = 0;
};

}  // namespace pinfall
