/*
 * Describes a source type that adds no fields of its own to Container's.
 */
#include "game/items/BoxContainer.h"

namespace pinfall {

const ComponentType& BoxContainer::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<BoxContainer>("BoxContainer", &Container::StaticType()).Build();
    return type;
}

}  // namespace pinfall
