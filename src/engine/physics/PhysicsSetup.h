#pragma once

namespace pinfall {

class Scene;

// Registers the physics components (Rigidbody and the colliders).
void RegisterPhysicsComponents();
// Adds the PhysicsWorld to a new scene.
void InstallPhysicsServices(Scene& scene);

}  // namespace pinfall
