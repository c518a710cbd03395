#pragma once

#include "game/items/Container.h"

namespace pinfall {

// The source of food boxes: its items are plain copies of its template.
class BoxContainer : public Container {
    PINFALL_COMPONENT(BoxContainer)
};

}  // namespace pinfall
