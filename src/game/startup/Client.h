#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace pinfall {

// An empty component with no behaviour: a marker a scene may place.
class Client : public Component {
    PINFALL_COMPONENT(Client)
};

}  // namespace pinfall
