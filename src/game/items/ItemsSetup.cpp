/*
 * Registers both shelf types and the bin with the catalog; Container takes part only as the
 * shelves' parent type.
 */
#include "game/GameSetup.h"
#include "game/items/BallContainer.h"
#include "game/items/BoxContainer.h"
#include "game/items/TrashBox.h"
#include "platform/core/Catalog.h"

namespace pinfall {

void RegisterItemComponents(Catalog& catalog) {
    catalog.Register(BallContainer::StaticType());
    catalog.Register(BoxContainer::StaticType());
    catalog.Register(TrashBox::StaticType());
}

}  // namespace pinfall
