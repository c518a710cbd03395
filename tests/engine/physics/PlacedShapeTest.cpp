// The yes/no shape tests behind the overlap queries: contact and near misses at rotations,
// corners, edges, capsule ends and cylinder rims, where a test on the boxes around the shapes
// (or a rounded stand-in for them) gives the wrong answer.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/PlacedShape.h"

namespace pinfall::test {
namespace {

const float kRoot2 = std::sqrt(2.0f);
const float kRoot3 = std::sqrt(3.0f);
// A cube of side 1 about the origin.
const PlacedShape kCube = PlacedShape::Box({}, Quat::Identity(), {0.5f, 0.5f, 0.5f});

Quat Turn(float degrees, Vec3 axis) {
    return Quat::AngleAxis(degrees, axis);
}
PlacedShape Cube(Vec3 center, Quat rotation) {
    return PlacedShape::Box(center, rotation, {0.5f, 0.5f, 0.5f});
}
// A capsule of radius 0.2 whose core segment is 1 long, along the rotated y axis.
PlacedShape Capsule(Vec3 center, Quat rotation = Quat::Identity()) {
    return PlacedShape::Capsule(center, rotation, 0.2f, 0.5f);
}
PlacedShape Cylinder(Vec3 center, Quat rotation, float radius, float halfHeight) {
    return PlacedShape::Cylinder(center, rotation, radius, halfHeight);
}

struct Case {
    const char* what;
    PlacedShape a;
    PlacedShape b;
    bool overlap;
};

void ExpectCases(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        // Both ways round: the answer must not depend on which shape asks.
        EXPECT_EQ(c->a.Overlaps(c->b), c->overlap) << c->what;
        EXPECT_EQ(c->b.Overlaps(c->a), c->overlap) << c->what << " (swapped)";
    }
}

TEST(PlacedShapeTest, BoxesTouchOrSeparateAtEveryRotation) {
    const Vec3 y = Vec3::Up();
    const float gap = 2e-3f;
    const Case cases[] = {
        {"faces touching", kCube, Cube({1.0f, 0, 0}, Quat::Identity()), true},
        {"faces just apart", kCube, Cube({1.0f + gap, 0, 0}, Quat::Identity()), false},
        {"one wholly inside the other", kCube,
         PlacedShape::Box({0.1f, 0, 0}, Turn(30, y), {0.05f, 0.05f, 0.05f}), true},
        // A cube turned 45 degrees reaches sqrt(2)/2 along x with an edge.
        {"turned edge on a face", kCube, Cube({0.5f + 0.5f * kRoot2, 0, 0}, Turn(45, y)), true},
        {"turned edge just off a face", kCube,
         Cube({0.5f + 0.5f * kRoot2 + gap, 0.3f, 0}, Turn(45, y)), false},
        {"two turned edges touching", Cube({}, Turn(45, y)), Cube({kRoot2, 0, 0}, Turn(45, y)),
         true},
        {"two turned edges just apart", Cube({}, Turn(45, y)),
         Cube({kRoot2 + gap, 0, 0}, Turn(45, y)), false},
        // Boxes around these overlap on every axis; the turned cube's face keeps 0.2 away.
        {"turned cube off a corner", kCube, Cube({1.0f, 0, 1.0f}, Turn(45, y)), false},
        {"turned cube on a corner", kCube,
         Cube({0.5f + 0.5f / kRoot2, 0, 0.5f + 0.5f / kRoot2}, Turn(45, y)), true},
        // Crossed edges: only the cross product of the two edge directions separates them.
        {"crossed edges touching", Cube({}, Turn(45, {0, 0, 1})),
         Cube({0, kRoot2, 0}, Turn(45, {1, 0, 0})), true},
        {"crossed edges just apart", Cube({}, Turn(45, {0, 0, 1})),
         Cube({0, kRoot2 + gap, 0}, Turn(45, {1, 0, 0})), false},
        {"long thin plank turned across", PlacedShape::Box({}, Turn(90, y), {2.0f, 0.1f, 0.1f}),
         Cube({0, 0, 2.5f}, Quat::Identity()), true},
        {"long thin plank turned away", PlacedShape::Box({}, Turn(90, y), {2.0f, 0.1f, 0.1f}),
         Cube({2.5f, 0, 0}, Quat::Identity()), false},
    };
    ExpectCases(std::begin(cases), std::end(cases));
}

TEST(PlacedShapeTest, SpheresMeetCornersAndRotatedFaces) {
    const Vec3 diagonal = Vec3{1, 1, 1} * (1.0f / kRoot3);
    const Vec3 corner{0.5f, 0.5f, 0.5f};
    const Case cases[] = {
        // The sphere's box overlaps the cube's in both cases; only the corner distance tells.
        {"sphere just reaching a corner", kCube,
         PlacedShape::Sphere(corner + diagonal * 0.19f, 0.2f), true},
        {"sphere short of a corner", kCube, PlacedShape::Sphere(corner + diagonal * 0.21f, 0.2f),
         false},
        {"sphere on a turned cube's edge", Cube({}, Turn(45, Vec3::Up())),
         PlacedShape::Sphere({0.5f * kRoot2 + 0.2f, 0, 0}, 0.2f), true},
        {"sphere off a turned cube's edge", Cube({}, Turn(45, Vec3::Up())),
         PlacedShape::Sphere({0.5f * kRoot2 + 0.202f, 0, 0}, 0.2f), false},
        {"sphere inside a box", kCube, PlacedShape::Sphere({0.1f, 0.2f, 0}, 0.01f), true},
        {"spheres touching", PlacedShape::Sphere({}, 0.3f), PlacedShape::Sphere({0, 0.5f, 0}, 0.2f),
         true},
        {"spheres just apart", PlacedShape::Sphere({}, 0.3f),
         PlacedShape::Sphere({0, 0.502f, 0}, 0.2f), false},
    };
    ExpectCases(std::begin(cases), std::end(cases));
}

TEST(PlacedShapeTest, CapsuleEndsAndSidesAgainstBoxesAndSpheres) {
    const Quat lying = Turn(90, {0, 0, 1});
    const Case cases[] = {
        // Upright, radius 0.2, core from y - 0.5 to y + 0.5, above the cube's top at 0.5.
        {"capsule end on a box top", kCube, Capsule({0.2f, 1.2f, 0}), true},
        {"capsule end just above a box top", kCube, Capsule({0.2f, 1.202f, 0}), false},
        // The lower cap's centre beside the cube's top edge, diagonally: 0.184 away, then 0.212.
        {"capsule end reaching a box edge", kCube, Capsule({0.63f, 1.13f, 0}), true},
        {"capsule end short of a box edge", kCube, Capsule({0.65f, 1.15f, 0}), false},
        {"capsule side along a turned box's edge", Cube({}, Turn(45, Vec3::Up())),
         Capsule({0.5f * kRoot2 + 0.2f, 0, 0}), true},
        {"capsule side off a turned box's edge", Cube({}, Turn(45, Vec3::Up())),
         Capsule({0.5f * kRoot2 + 0.202f, 0, 0}), false},
        {"lying capsule on a box top", kCube, Capsule({0.9f, 0.7f, 0}, lying), true},
        // Lying along x, its end cap beside the cube's top edge: 0.184 away, then 0.212.
        {"lying capsule end reaching a box edge", kCube, Capsule({1.13f, 0.63f, 0}, lying), true},
        {"lying capsule end short of a box edge", kCube, Capsule({1.15f, 0.65f, 0}, lying), false},
        {"sphere at a capsule's middle", Capsule({}), PlacedShape::Sphere({0.3f, 0, 0}, 0.1f),
         true},
        {"sphere past a capsule's end", Capsule({}), PlacedShape::Sphere({0, 0.81f, 0}, 0.1f),
         false},
        {"capsules crossing", Capsule({}), Capsule({0, 0, 0.39f}, lying), true},
        {"capsules passing", Capsule({}), Capsule({0, 0, 0.41f}, lying), false},
    };
    ExpectCases(std::begin(cases), std::end(cases));
}

TEST(PlacedShapeTest, CylindersHaveSharpRimsAndRoundSides) {
    const Quat alongZ = Turn(90, {1, 0, 0});
    const PlacedShape drum = Cylinder({}, Quat::Identity(), 0.5f, 0.5f);
    const Case cases[] = {
        // Beside the rim (radius 0.5, top at 0.5): a rounded rim would miss the first.
        {"sphere on the rim", drum, PlacedShape::Sphere({0.56f, 0.56f, 0}, 0.1f), true},
        {"sphere past the rim", drum, PlacedShape::Sphere({0.58f, 0.58f, 0}, 0.1f), false},
        {"sphere on the flat end", drum, PlacedShape::Sphere({0.3f, 0.6f, 0.3f}, 0.1f), true},
        // A cylinder lying along z beside the cube's edge: its axis 0.184, then 0.212, away.
        {"lying cylinder on a box edge", kCube, Cylinder({0.63f, 0.63f, 0}, alongZ, 0.2f, 1.0f),
         true},
        {"lying cylinder off a box edge", kCube, Cylinder({0.65f, 0.65f, 0}, alongZ, 0.2f, 1.0f),
         false},
        {"upright cylinder beside a box face", kCube,
         Cylinder({0.7f, 0, 0}, Quat::Identity(), 0.2f, 0.2f), true},
        {"upright cylinder just off a box face", kCube,
         Cylinder({0.702f, 0, 0}, Quat::Identity(), 0.2f, 0.2f), false},
        {"cylinder end on a box top", kCube,
         Cylinder({0.6f, 0.7f, 0}, Quat::Identity(), 0.2f, 0.2f), true},
        // Off the cube's corner, diagonally: a box stand-in for the cylinder would touch.
        {"cylinder round side off a box corner", kCube,
         Cylinder({0.65f, 0, 0.65f}, Quat::Identity(), 0.2f, 0.2f), false},
        {"pins side by side", Cylinder({}, Quat::Identity(), 0.06f, 0.19f),
         Cylinder({0.12f, 0, 0}, Quat::Identity(), 0.06f, 0.19f), true},
        {"pins diagonally apart", Cylinder({}, Quat::Identity(), 0.06f, 0.19f),
         Cylinder({0.09f, 0, 0.09f}, Quat::Identity(), 0.06f, 0.19f), false},
        {"fallen pin across a standing one", Cylinder({}, Quat::Identity(), 0.06f, 0.19f),
         Cylinder({0, 0.1f, 0.119f}, Turn(90, {0, 0, 1}), 0.06f, 0.19f), true},
        {"capsule against a cylinder's rim", drum, Capsule({0.62f, 1.12f, 0}), true},
        {"capsule clear of a cylinder's rim", drum, Capsule({0.66f, 1.16f, 0}), false},
    };
    ExpectCases(std::begin(cases), std::end(cases));
}

TEST(PlacedShapeTest, BoundsHoldTheTurnedShape) {
    Vec3 box = Cube({}, Turn(45, Vec3::Up())).BoundsExtents();
    EXPECT_NEAR(box.x, 0.5f * kRoot2, 1e-5f);
    EXPECT_NEAR(box.y, 0.5f, 1e-5f);
    Vec3 cylinder = Cylinder({}, Turn(90, {0, 0, 1}), 0.2f, 1.0f).BoundsExtents();
    EXPECT_NEAR(cylinder.x, 1.0f, 1e-5f);
    EXPECT_NEAR(cylinder.y, 0.2f, 1e-5f);
    EXPECT_NEAR(cylinder.z, 0.2f, 1e-5f);
    Vec3 capsule = Capsule({}, Turn(90, {1, 0, 0})).BoundsExtents();
    EXPECT_NEAR(capsule.z, 0.7f, 1e-5f);
    EXPECT_NEAR(capsule.x, 0.2f, 1e-5f);
}

}  // namespace
}  // namespace pinfall::test
