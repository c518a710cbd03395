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

// The yardstick for the engine's physics: Bullet's own btDiscreteDynamicsWorld, holding a
// copy of exactly the bodies and colliders a loaded scene has put into its physics world:
// the same shapes, margins, masses, poses, surfaces, continuous collision and collision
// groups. Game code drives it through the same few calls it makes on the engine's bodies
// (freeze, place, throw), so both can be stepped side by side on the same throws. It runs
// either as Bullet comes or with the settings the engine gives Bullet (Tuning), so that what
// the engine's own code costs can be told from what its settings save.
class BareBulletWorld {
  public:
    // How the world is set up.
    struct Tuning {
        // The engine's sweep and prune (bt32BitAxisSweep3 with its query tree looking one
        // half size ahead) instead of Bullet's default tree broadphase.
        bool sweepAndPrune = false;
        // Bounds of sleeping bodies and fixed colliders kept as they are; Bullet recomputes
        // every bound at every step.
        bool keepRestingBounds = false;
        int solverIterations = 10;
        // The engine's sleep rule (PhysicsWorld::Settings::sleepAfterSeconds): a body all
        // but still for this long falls asleep; 0 leaves Bullet's 2 s for every body.
        float sleepAfterSeconds = 0.0f;
        // Pins stood again sleep at the step after they are all but still
        // (Rigidbody::SetDownAtRest); without it they wait like any body.
        bool setDownAtRest = false;

        // Bullet as it comes.
        static Tuning BulletDefaults() { return {}; }
        // Bullet given the settings the engine gives it: the same broadphase and its
        // handling of bounds, solver passes and sleep rule.
        static Tuning EngineSettings(int solverIterations, float sleepAfterSeconds);
    };

    // Copies what is in `scene`'s physics world now.
    BareBulletWorld(const Scene& scene, Tuning tuning);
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
    // As Rigidbody::SetDownAtRest, for a body just stood again; honoured only when the
    // tuning sets bodies down at rest.
    void SetDownAtRest(btRigidBody& body);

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
        bool setDown = false;
    };

    void ApplyMass(Copy& copy);
    // Adds a body or fixed collider, after making sure a sweep and prune has room for it.
    void AddBody(btRigidBody& body, int group, int mask);
    // The engine's sleep rule after each of Bullet's steps (a Bullet tick callback).
    static void AfterStep(btDynamicsWorld* world, btScalar step);
    void AdvanceRestClocks(btScalar step);

    Tuning tuning_;
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_{&configuration_};
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> fixed_;
    std::vector<Copy> bodies_;
    std::unordered_map<const Rigidbody*, std::size_t> bodyIndex_;
    std::unordered_map<const btRigidBody*, std::size_t> copyIndex_;
};

}  // namespace pinfall::bench
