/*
 * Adds the startup component classes to the catalog; each type table is built on its first
 * StaticType call.
 */
#include "game/GameSetup.h"
#include "game/startup/BallTest.h"
#include "game/startup/Client.h"
#include "game/startup/SDK.h"
#include "platform/core/Catalog.h"

namespace pinfall {

void RegisterStartupComponents(Catalog& catalog) {
    catalog.Register(SDK::StaticType());
    catalog.Register(BallTest::StaticType());
    catalog.Register(Client::StaticType());
}

}  // namespace pinfall
