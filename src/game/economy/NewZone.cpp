#include "game/economy/NewZone.h"

#include "game/customers/Door.h"
#include "platform/core/Scene.h"

namespace pinfall {

const ComponentType& NewZone::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<NewZone>("NewZone")
                                          .PINFALL_FIELD(_doors)
                                          .PINFALL_FIELD(_obstacle, DestroyedAtRunTime())
                                          .Build();
    return type;
}

void NewZone::OnFirstFrame() {
    if (Object* obstacle = _obstacle.Get()) {
        // Switched off first so that its hole in the navigation mesh, and its collider, are
        // gone in this frame's navigation and physics, not only after the destruction.
        obstacle->SetActive(false);
        GetScene().Destroy(*obstacle);
    }
    for (const Ref<Door>& door : _doors) {
        if (Door* d = door.Get()) {
            d->HideDoors();
        }
    }
}

}  // namespace pinfall
