/*
 * Fills the catalog by calling the eight subsystem functions in a fixed order, and registers
 * nothing of its own.
 */
#include "game/GameSetup.h"

namespace pinfall {

void RegisterGameComponents(Catalog& catalog) {
    RegisterPlayerComponents(catalog);
    RegisterItemComponents(catalog);
    RegisterStartupComponents(catalog);
    RegisterCustomerComponents(catalog);
    RegisterLaneComponents(catalog);
    RegisterEconomyComponents(catalog);
    RegisterCafeComponents(catalog);
    RegisterHelperComponents(catalog);
}

}  // namespace pinfall
