/*
 * Adds the lane's component type to the catalog passed in.
 */
#include "game/GameSetup.h"
#include "game/lane/Track.h"
#include "platform/core/Catalog.h"

namespace pinfall {

void RegisterLaneComponents(Catalog& catalog) {
    catalog.Register(Track::StaticType());
}

}  // namespace pinfall
