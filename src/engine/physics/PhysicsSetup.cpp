/*
 * Connects the physics to the rest of the program: component types go into a catalog, and a scene
 * gets a world of its own. The world has to be in the scene before a collider is enabled, since
 * Collider::OnEnable asks for it.
 */
#include "engine/physics/PhysicsSetup.h"

#include <memory>

#include "platform/core/Catalog.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/KillHeight.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace pinfall {

void RegisterPhysicsComponents(Catalog& registry) {
    // Collider itself is left out, being the parent type that the shapes name in their own
    // StaticType.
    registry.Register(Rigidbody::StaticType());
    registry.Register(BoxCollider::StaticType());
    registry.Register(SphereCollider::StaticType());
    registry.Register(CapsuleCollider::StaticType());
    registry.Register(CylinderCollider::StaticType());
    registry.Register(KillHeight::StaticType());
}

void InstallPhysicsServices(Scene& scene) {
    // Made with the default Settings and owned by the scene from here on.
    scene.AddService(std::make_unique<PhysicsWorld>());
}

}  // namespace pinfall
