#pragma once

namespace pinfall {

class Catalog;
class Scene;

// Registers the physics components (Rigidbody and the colliders).
void RegisterPhysicsComponents(Catalog& catalog);
// Adds the PhysicsWorld to a new scene.
void InstallPhysicsServices(Scene& scene);

}  // namespace pinfall
