#pragma once

// A collider's or a query's shape where it stands, for the overlap queries' yes/no tests.
// Private to the physics engine; free of Bullet so that the tests can build shapes directly.

#include "platform/core/Math.h"

namespace pinfall {

// One convex shape in world space (or in any frame both shapes of a test share): its kind,
// centre, axes and dimensions. Capsules and cylinders lie along their second axis.
struct PlacedShape {
    // The kinds of shape the overlap tests know.
    enum class Kind { Box, Sphere, Capsule, Cylinder };

    // Shapes closer than this still count as touching, so that exact contact survives the
    // rounding of rotated axes (a tenth of a millimetre).
    static constexpr float kTouchSlack = 1e-4f;

    Kind kind = Kind::Sphere;
    Vec3 center;
    // Unit axes of the shape's own frame, in the shared frame.
    Vec3 axes[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
    // Box: half size along each axis.
    Vec3 halfExtents;
    // Sphere, capsule and cylinder radius.
    float radius = 0.0f;
    // Capsule: half the length of its core segment (caps excluded); cylinder: half height.
    float halfHeight = 0.0f;

    // A box turned by `rotation`, `halfExtents` along its own axes.
    static PlacedShape Box(Vec3 center, Quat rotation, Vec3 halfExtents);
    static PlacedShape Sphere(Vec3 center, float radius);
    // A capsule along the rotated y axis; `segmentHalfLength` excludes the caps.
    static PlacedShape Capsule(Vec3 center, Quat rotation, float radius, float segmentHalfLength);
    // A flat-ended cylinder along the rotated y axis.
    static PlacedShape Cylinder(Vec3 center, Quat rotation, float radius, float halfHeight);

    // The half size of the axis-aligned box around the shape.
    Vec3 BoundsExtents() const;
    // The same shape moved by `offset`.
    PlacedShape Moved(Vec3 offset) const;
    // True when the two shapes touch or overlap (within kTouchSlack).
    bool Overlaps(const PlacedShape& other) const;
};

}  // namespace pinfall
