/*
 * Builds the type table of a component without fields or operations.
 */
#include "game/startup/Client.h"

namespace pinfall {

const ComponentType& Client::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Client>("Client").Build();
    return type;
}

}  // namespace pinfall
