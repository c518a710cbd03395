#include "game/GameSetup.h"
#include "game/economy/Cashier.h"
#include "game/economy/CashierPeople.h"
#include "platform/core/Catalog.h"

namespace pinfall {

void RegisterEconomyComponents(Catalog& catalog) {
    catalog.Register(Cashier::StaticType());
    catalog.Register(CashierPeople::StaticType());
}

}  // namespace pinfall
