#pragma once

#include <vector>

#include "engine/render/MeshData.h"

namespace pinfall {

// Builds the renderer's unit shapes. Each fits the box [-0.5, 0.5] on every axis, centred
// on the origin, so that an object's visual size is simply the scale of its shape (the
// capsule is the exception: its unit is a capsule of diameter 1 and height 2, as a figure's
// body is taller than wide).
class MeshBuilder {
  public:
    static MeshData Box();
    static MeshData Sphere(int slices = 20, int stacks = 12);
    static MeshData Cylinder(int slices = 20);
    static MeshData Capsule(int slices = 16, int capStacks = 5);
    // A square in the x-z plane facing up.
    static MeshData Plane();
    // A bowling pin turned on a lathe: height 1 along y, widest diameter 1 (its belly).
    static MeshData Pin(int slices = 16);
    // An arrow pointing along +z: a round shaft and a cone head as wide as the box.
    static MeshData Arrow(int slices = 12);

    // A point of a lathe profile: distance from the axis and height.
    struct ProfilePoint {
        float radius;
        float height;
    };
    // The pin's outline from its foot to its crown, heights from -0.5 to 0.5.
    static const std::vector<ProfilePoint>& PinProfile();
    // Turns `profile` about the y axis with `slices` segments; ends with radius 0 close it.
    static MeshData Lathe(const std::vector<ProfilePoint>& profile, int slices);
};

}  // namespace pinfall
