#pragma once

#include <string>

#include "platform/core/Math.h"

namespace pinfall {

class Transform;

// A point as Recast and Detour take it: three floats.
struct Float3 {
    float v[3];
    explicit Float3(Vec3 p) : v{p.x, p.y, p.z} {}
};

// What the navigation files share: Detour's float triples, the boxes of surfaces and
// obstacles in world space, and numbers as the navigation's messages show them.
class NavigationMath {
  public:
    static Vec3 ToVec3(const float* v) { return {v[0], v[1], v[2]}; }
    // A number for messages: whole numbers without a fraction, others to three places.
    static std::string NumberText(double v);
    // True when a box is finite and within the coordinates the mesh works in.
    static bool BoxInRange(Vec3 lo, Vec3 hi);
    static bool OverlapsXZ(Vec3 aMin, Vec3 aMax, Vec3 bMin, Vec3 bMax);
    // The corners of a box in an object's space, taken to world space. Corner i has +x when
    // bit 0 is set, +y for bit 1, +z for bit 2.
    static void BoxCorners(const Transform& t, Vec3 center, Vec3 size, Vec3 out[8]);
    static void Bounds(const Vec3 points[8], Vec3& lo, Vec3& hi);
};

}  // namespace pinfall
