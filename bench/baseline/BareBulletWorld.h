#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace pinfall {
class Rigidbody;
class Scene;
}  // namespace pinfall

namespace pinfall::bench {

// The yardstick for the engine's physics: Bullet as it comes (btDiscreteDynamicsWorld with
// its default broadphase, solver and sleeping), holding a copy of exactly the bodies and
// colliders a loaded scene has put into its physics world: the same shapes, margins,
// masses, poses, surfaces, continuous collision and collision groups. Game code drives it
// through the same few calls it makes on the engine's bodies (freeze, place, throw), so
// both can be stepped side by side on the same throws.
class BareBulletWorld {
  public:
    // Copies what is in `scene`'s physics world now.
    explicit BareBulletWorld(const Scene& scene);
    BareBulletWorld(const BareBulletWorld&) = delete;
    BareBulletWorld& operator=(const BareBulletWorld&) = delete;
    ~BareBulletWorld();

    // The copy of one of the scene's bodies.
    btRigidBody& BodyOf(const Rigidbody& body) const;

    // As Rigidbody::SetKinematic: a kinematic body is frozen where it is, asleep.
    void SetKinematic(btRigidBody& body, bool kinematic);
    // Teleports the body, as moving its transform does.
    void Place(btRigidBody& body, Vec3 position, Quat rotation);
    void SetVelocity(btRigidBody& body, Vec3 velocity);

    // One frame of `seconds` in the world's fixed steps, Bullet's own way.
    void StepFrame(float seconds, float fixedStep, int maxSteps);

    std::size_t BodyCount() const { return bodies_.size(); }
    std::size_t CollisionObjectCount() const;
    // Bodies awake after the last frame.
    std::size_t AwakeBodyCount() const;

  private:
    struct Copy {
        std::unique_ptr<btRigidBody> body;
        btScalar mass = 0;
        bool kinematic = false;
    };

    void ApplyMass(Copy& copy);

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_{&configuration_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};

    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> fixed_;
    std::vector<Copy> bodies_;
    std::unordered_map<const Rigidbody*, std::size_t> bodyIndex_;
    std::unordered_map<const btRigidBody*, std::size_t> copyIndex_;
};

}  // namespace pinfall::bench
