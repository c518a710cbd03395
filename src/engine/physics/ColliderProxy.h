#pragma once

// The Bullet side of one collider in the world. Private to the physics engine.

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/PoseWatcherLink.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

namespace pinfall {

class Collider;
struct BodyProxy;

// What a Bullet collision object's user index says its user pointer is.
enum ProxyKind : int { kFixedColliderProxy = 1, kBodyProxy = 2 };

struct ColliderProxy final : PoseWatcherLink {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    // The collision object of a fixed collider or a trigger; empty while part of a body.
    std::unique_ptr<btCollisionObject> fixed;
    // The body this collider is part of, and its place among the body's shapes.
    BodyProxy* body = nullptr;
    // Index in the world's list of fixed colliders, for removal in constant time.
    std::size_t fixedIndex = 0;
    // The pose and scale last given to Bullet, to see whether game code moved the object.
    Vec3 syncedPosition;
    Quat syncedRotation;
    Vec3 syncedScale;
    // A fixed collider watches its transform: when the object moves, the proxy joins the
    // world's list of poses to bring to Bullet (`poseQueue`, once: `queued`), and passes the
    // word on to the next watcher of the same transform (another collider on the object, or
    // its body).
    std::vector<ColliderProxy*>* poseQueue = nullptr;
    bool queued = false;
    // Moved by game code since the last physics stage, which wakes the bodies it then
    // touches; while set, the collider is on the world's list of moved colliders.
    bool movedSinceStage = false;
    // Its bounds where game code last put it, and the box its broadphase entry holds: those
    // bounds with room to move, once it has moved (`roomyBounds`), else its bounds alone.
    btVector3 boundsMin{0, 0, 0};
    btVector3 boundsMax{0, 0, 0};
    btVector3 entryMin{0, 0, 0};
    btVector3 entryMax{0, 0, 0};
    bool roomyBounds = false;

    void WorldPoseMayHaveChanged(Transform& transform) override {
        if (!queued) {
            queued = true;
            poseQueue->push_back(this);
        }
        PassOn(transform);
    }
};

}  // namespace pinfall
