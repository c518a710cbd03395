#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace pinfall {

// One vertex of a lit mesh: where it is and which way its surface faces.
struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

// A triangle mesh on the CPU side, before it goes to the GPU.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;

    std::size_t TriangleCount() const { return indices.size() / 3; }
};

}  // namespace pinfall
