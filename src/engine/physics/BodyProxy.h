#pragma once

// The Bullet side of one Rigidbody in the world. Private to the physics engine.

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/physics/PoseWatcherLink.h"
#include "platform/core/Math.h"

namespace pinfall {

class Rigidbody;
struct ColliderProxy;

struct BodyProxy final : PoseWatcherLink {
    Rigidbody* rigidbody = nullptr;
    std::unique_ptr<btRigidBody> body;
    // The body's shape when it is more than one collider or one set off its centre.
    std::unique_ptr<btCompoundShape> compound;
    // The shape of a body without colliders.
    std::unique_ptr<btEmptyShape> empty;
    // The colliders that make the body's shape, in component order (compound child order).
    std::vector<ColliderProxy*> colliders;
    // Index in the world's list of bodies, for removal in constant time.
    std::size_t index = 0;
    // The pose and scale last exchanged with Bullet.
    Vec3 syncedPosition;
    Quat syncedRotation;
    Vec3 syncedScale;
    // Awake after the previous stage: its pose must be read back once more after it sleeps.
    bool wasAwake = false;
    // A compound body's inner sphere, swept along fast steps (0: Bullet sweeps the body
    // itself, or nothing does), and where the body stood before the current step.
    float sweepRadius = 0.0f;
    btVector3 originBeforeStep{0, 0, 0};
    // Contact reporting: its velocity before the current step; what this stage's hard
    // contacts gave it, and whether it is listed.
    btVector3 velocityBeforeStep{0, 0, 0};
    float hitImpulse = 0.0f;
    float hitPeakSpeedChange = 0.0f;
    bool hitListed = false;
    // Set down at rest by game code and not moved since: it sleeps as soon as it is still.
    bool setDown = false;
    // The body watches its transform: only a body whose object may have moved since the
    // last push has its pose read and compared there.
    bool poseMayHaveChanged = true;

    void WorldPoseMayHaveChanged(Transform& transform) override {
        poseMayHaveChanged = true;
        PassOn(transform);
    }
};

}  // namespace pinfall
