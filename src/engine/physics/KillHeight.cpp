/*
 * Gives the physics world a kill height while enabled: after a stage that steps, dynamic bodies
 * that were awake and lie below it are made kinematic and counted. In a scene without a
 * PhysicsWorld it does nothing.
 */
#include "platform/physics/KillHeight.h"

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace pinfall {

const ComponentType& KillHeight::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<KillHeight>("KillHeight")
                                          .Field("height", &KillHeight::_height, PositionRange())
                                          .Build();
    return type;
}

void KillHeight::OnEnable() {
    if (auto* world = GetScene().FindService<PhysicsWorld>()) {
        world->SetKillHeight(_height);
    }
}

void KillHeight::OnDisable() {
    if (auto* world = GetScene().FindService<PhysicsWorld>()) {
        world->ClearKillHeight();
    }
}

}  // namespace pinfall
