#pragma once

// The Bullet side of one collider in the world. Private to the physics engine.

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/Math.h"

namespace pinfall {

class Collider;
struct BodyProxy;

// What a Bullet collision object's user index says its user pointer is.
enum ProxyKind : int { kFixedColliderProxy = 1, kBodyProxy = 2 };

struct ColliderProxy {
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
    // Set once a fixed collider has been seen moving: queries bring such colliders up to date.
    bool mobile = false;
    // Moved since the last physics stage, and moved before the last stage: a moving
    // collider is awake through the stage, so that it wakes the bodies it touches.
    bool movedSinceStage = false;
    bool movedLastStage = false;
};

}  // namespace pinfall
