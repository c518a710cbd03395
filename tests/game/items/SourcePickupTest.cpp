/*
 * Checks that a box query over the physics world reports the colliders on the sources' layer, each
 * with the shelf it belongs to and that shelf's item kind. The test builds a small scene by hand,
 * runs one frame, then queries once at the origin and once far away. Shelf components sit on
 * parent objects and the colliders on their descendants, so a hit names its source only if the
 * lookup climbs the hierarchy.
 */
#include <gtest/gtest.h>

#include "game/items/BallContainer.h"
#include "game/items/BoxContainer.h"
#include "game/items/SourcePickup.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/EngineTestWorld.h"

namespace pinfall::test {
namespace {

// A collider on the sources' layer under `owner`, at `at`.
Object& ShelfCollider(Scene& scene, const char* name, Vec3 at, Transform* owner = nullptr,
                      int layer = 6) {
    Object& object = scene.CreateObject(name, owner);
    object.SetLayer(layer);
    object.GetTransform().SetPosition(at);
    object.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    return object;
}

TEST(SourcePickupTest, FindsTheSourceAndKindOfEachColliderOnTheSourcesLayer) {
    EngineTestWorld world;
    Scene& scene = world.scene;
    Object& balls = scene.CreateObject("Ball Shelf");
    balls.AddComponent<BallContainer>();
    Object& boxes = scene.CreateObject("Box Shelf");
    boxes.AddComponent<BoxContainer>();
    // A ball shelf's part deep in its subtree, a box shelf, a bare wall on layer 6 and a
    // carrier on layer 3 that the query must not see.
    Object& rack = scene.CreateObject("Rack", &balls.GetTransform());
    // Two levels below the shelf component (Ball Part, Rack, Ball Shelf), while the box part is a
    // direct child, so looking only at the immediate parent would miss this one.
    ShelfCollider(scene, "Ball Part", {0.5f, 0, 0}, &rack.GetTransform());
    ShelfCollider(scene, "Box Part", {-0.5f, 0, 0}, &boxes.GetTransform());
    ShelfCollider(scene, "Wall", {0, 0, 0.5f});
    ShelfCollider(scene, "Carrier", {0, 0, -0.5f}, nullptr, 3);
    world.Start();
    world.Step();

    SourcePickup pickup;
    auto hits = pickup.Query(scene.Service<PhysicsWorld>(), {0, 0, 0}, {1, 1, 1}, Quat::Identity());
    // Ball part, box part and wall; the carrier lies just as near the origin, so only its layer
    // keeps the count from being 4.
    ASSERT_EQ(hits.size(), 3u);
    // Tallied by source, so the test does not depend on the order of the hits.
    int ballHits = 0, boxHits = 0, bare = 0;
    for (const SourcePickup::Hit& hit : hits) {
        ASSERT_NE(hit.collider, nullptr);
        if (hit.source == balls.GetComponent<BallContainer>()) {
            EXPECT_EQ(hit.kind, PickableType::Ball);
            ++ballHits;
        } else if (hit.source == boxes.GetComponent<BoxContainer>()) {
            EXPECT_EQ(hit.kind, PickableType::Box);
            ++boxHits;
        } else {
            // A collider with no shelf above it is still reported, with a null source, so callers
            // must check the source before using it; kind is left unchecked here.
            EXPECT_EQ(hit.source, nullptr);
            ++bare;
        }
    }
    EXPECT_EQ(ballHits, 1);
    EXPECT_EQ(boxHits, 1);
    EXPECT_EQ(bare, 1);

    // Far away: nothing.
    EXPECT_TRUE(pickup.Query(scene.Service<PhysicsWorld>(), {50, 0, 0}, {1, 1, 1}, Quat::Identity())
                    .empty());
}

}  // namespace
}  // namespace pinfall::test
