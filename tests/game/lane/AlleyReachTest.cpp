#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/items/BallContainer.h"
#include "game/lane/Track.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// The places in the shipped alley where the player must stand to act, each approached on
// foot from several sides: the band in which it acts must be at least half a unit deep, so
// that a player does not have to hunt for a thin line the navigation leaves open.
class AlleyReachTest : public ::testing::Test {
  protected:
    static constexpr float kComfortableDepth = 0.5f;

    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        world.Start();
        world.Step();
        physics = &world.scene.Service<PhysicsWorld>();
    }

    // Walks the player from `start` along `direction` (+x is screen right, +z screen up) at 2
    // units per second until it stops against something, and answers how far along the
    // direction it got past the point where `acts` first held.
    float BandDepth(Vec3 start, Vec2 direction, const std::function<bool()>& acts) {
        Transform& figure = world.PlayerTransform();
        figure.SetPosition(start);
        world.Step(3);
        const Vec3 along{direction.x, 0.0f, direction.y};
        const Vec2 centre{270, 300};
        world.Press(centre);
        world.Step();
        world.MoveTo(centre + direction * 25.0f);
        bool inside = false;
        float entered = 0.0f;
        float deepest = 0.0f;
        float lastAlong = Dot(figure.Position(), along);
        int still = 0;
        for (int frame = 0; frame < 600 && still < 15; ++frame) {
            world.Step();
            const float now = Dot(figure.Position(), along);
            still = now - lastAlong < 1e-3f ? still + 1 : 0;
            lastAlong = now;
            if (acts()) {
                if (!inside) {
                    inside = true;
                    entered = now;
                }
                deepest = std::max(deepest, now - entered);
            }
        }
        world.Release(centre + direction * 25.0f);
        world.Step();
        return deepest;
    }
    bool PlayerIn(const BoxCollider& box) {
        for (Collider* hit : physics->OverlapBox(box.WorldBounds().center, box.Size() * 0.5f,
                                                 box.GetTransform().Rotation(), LayerMaskOf(3))) {
            if (hit->GetObject().GetComponent<Player>() != nullptr) {
                return true;
            }
        }
        return false;
    }
    // The player's own pick-up query (its volume's size as half extents) finds the shelf.
    bool ShelfInReach() {
        const BoxCollider& volume = world.Get<BoxCollider>("Pick-up volume");
        for (Collider* hit :
             physics->OverlapBox(volume.WorldBounds().center, volume.Size(),
                                 volume.GetTransform().Rotation(), LayerMaskOf(6))) {
            if (hit->GetObject().GetComponentInParent<BallContainer>() != nullptr) {
                return true;
            }
        }
        return false;
    }
    const BoxCollider& LaneBox(const std::string& name) {
        for (const auto& object : world.scene.Objects()) {
            if (object != nullptr && object->Name() == name && !object->IsTemplate() &&
                object->GetTransform().Root().GetObject().Name() == "Lane 1") {
                return *object->GetComponent<BoxCollider>();
            }
        }
        throw std::runtime_error("lane 1 has no " + name);
    }

    GameTestScene world{ReadFixture("../../assets/scenes/alley.json"), true};
    PhysicsWorld* physics = nullptr;
};

TEST_F(AlleyReachTest, EveryPlaceToActLeavesAComfortableBandFromEverySideItIsReachedFrom) {
    const BoxCollider& rack = LaneBox("Rack box");
    const BoxCollider& reset = LaneBox("Reset box");
    struct Approach {
        const char* what;
        Vec3 start;
        Vec2 direction;
        std::function<bool()> acts;
    };
    const Approach approaches[] = {
        {"ball shelf from the front", {-1.5f, 0, 4.0f}, {0, -1}, [&] { return ShelfInReach(); }},
        {"ball shelf from behind", {-1.5f, 0, 0.0f}, {0, 1}, [&] { return ShelfInReach(); }},
        {"ball shelf from the right", {0.5f, 0, 2.0f}, {-1, 0}, [&] { return ShelfInReach(); }},
        {"rack from the queue side", {-0.6f, 0, 5.0f}, {1, 0}, [&] { return PlayerIn(rack); }},
        {"rack from the aisle", {1.5f, 0, 2.9f}, {0, 1}, [&] { return PlayerIn(rack); }},
        {"rack from the next lane", {3.6f, 0, 5.0f}, {-1, 0}, [&] { return PlayerIn(rack); }},
        {"reset box from the aisle", {2.55f, 0, 3.0f}, {0, 1}, [&] { return PlayerIn(reset); }},
        {"reset box from the next lane", {4.2f, 0, 5.4f}, {-1, 0}, [&] { return PlayerIn(reset); }},
    };
    for (const Approach& a : approaches) {
        EXPECT_GE(BandDepth(a.start, a.direction, a.acts), kComfortableDepth) << a.what;
    }
}

}  // namespace
}  // namespace pinfall::test
