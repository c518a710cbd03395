#include "engine/render/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "support/CaseName.h"

namespace pinfall {
namespace {

struct ShapeCase {
    std::string name;
    std::function<MeshData()> build;
    Vec3 halfExtent;
};

void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.name;
}

class MeshShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(MeshShapes, FillTheirUnitBoxWithOutwardFacingTriangles) {
    const ShapeCase& shape = GetParam();
    const MeshData mesh = shape.build();
    ASSERT_GT(mesh.TriangleCount(), 0u);
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    Vec3 lo{1e9f, 1e9f, 1e9f};
    Vec3 hi{-1e9f, -1e9f, -1e9f};
    for (const MeshVertex& v : mesh.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
              std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
              std::max(hi.z, v.position.z)};
        EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-3f);
    }
    // The shape reaches its box on every side (so a visual's size is its extent) and no further.
    EXPECT_NEAR(hi.x, shape.halfExtent.x, 1e-3f);
    EXPECT_NEAR(-lo.x, shape.halfExtent.x, 2e-2f);
    EXPECT_NEAR(hi.y, shape.halfExtent.y, 1e-3f);
    EXPECT_NEAR(-lo.y, shape.halfExtent.y, 1e-3f);
    EXPECT_NEAR(hi.z, shape.halfExtent.z, 1e-3f);
    // Every triangle winds counter-clockwise seen from outside: its face normal agrees
    // with its vertices' normals. A flipped triangle would be culled and leave a hole.
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
        const MeshVertex& a = mesh.vertices[mesh.indices[i]];
        const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
        const Vec3 face = Cross(b.position - a.position, c.position - a.position);
        // A triangle without area draws nothing and still costs the GL its set-up.
        ASSERT_GT(face.Length(), 1e-7f) << shape.name << " triangle " << i / 3;
        EXPECT_GT(Dot(face, a.normal + b.normal + c.normal), 0.0f)
            << shape.name << " triangle " << i / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllShapes, MeshShapes,
    testing::Values(ShapeCase{"box", [] { return MeshBuilder::Box(); }, {0.5f, 0.5f, 0.5f}},
                    ShapeCase{"sphere", [] { return MeshBuilder::Sphere(); }, {0.5f, 0.5f, 0.5f}},
                    ShapeCase{
                        "cylinder", [] { return MeshBuilder::Cylinder(); }, {0.5f, 0.5f, 0.5f}},
                    ShapeCase{"capsule", [] { return MeshBuilder::Capsule(); }, {0.5f, 1.0f, 0.5f}},
                    ShapeCase{"pin", [] { return MeshBuilder::Pin(); }, {0.5f, 0.5f, 0.5f}},
                    ShapeCase{"arrow", [] { return MeshBuilder::Arrow(); }, {0.5f, 0.5f, 0.5f}}),
    test::CaseName());

TEST(MeshBuilder, PlaneLiesFlatFacingUp) {
    const MeshData plane = MeshBuilder::Plane();
    for (const MeshVertex& v : plane.vertices) {
        EXPECT_EQ(v.position.y, 0.0f);
        EXPECT_EQ(v.normal, Vec3::Up());
    }
    const Vec3 a = plane.vertices[plane.indices[0]].position;
    const Vec3 b = plane.vertices[plane.indices[1]].position;
    const Vec3 c = plane.vertices[plane.indices[2]].position;
    EXPECT_GT(Cross(b - a, c - a).y, 0.0f);
}

TEST(MeshBuilder, PinHasBellyNeckAndHead) {
    // Read as a pin from any side: widest a third of the way up, narrow neck, rounder head.
    float belly = 0.0f;
    float bellyHeight = 0.0f;
    float neck = 1.0f;
    float head = 0.0f;
    for (const MeshBuilder::ProfilePoint& p : MeshBuilder::PinProfile()) {
        const float up = p.height + 0.5f;
        if (p.radius > belly) {
            belly = p.radius;
            bellyHeight = up;
        }
        if (up > 0.55f && up < 0.75f) {
            neck = std::min(neck, p.radius);
        }
        if (up > 0.75f) {
            head = std::max(head, p.radius);
        }
    }
    EXPECT_NEAR(belly, 0.5f, 1e-3f);
    EXPECT_GT(bellyHeight, 0.2f);
    EXPECT_LT(bellyHeight, 0.4f);
    EXPECT_LT(neck, head);
    EXPECT_LT(head, belly);
}

// A hall's pins must stay cheap: ten pins on many lanes are drawn every frame.
TEST(MeshBuilder, ShapesStayWithinTheTriangleBudget) {
    EXPECT_LE(MeshBuilder::Pin().TriangleCount(), 600u);
    EXPECT_LE(MeshBuilder::Sphere().TriangleCount(), 600u);
    EXPECT_LE(MeshBuilder::Capsule().TriangleCount(), 600u);
}

}  // namespace
}  // namespace pinfall
