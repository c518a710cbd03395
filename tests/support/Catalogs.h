#pragma once

#include "game/GameSetup.h"
#include "platform/EngineSetup.h"
#include "platform/core/Catalog.h"

namespace pinfall::test {

// The engine's classes and rules, as a test's own catalog (nothing global is written).
inline Catalog EngineCatalog() {
    Catalog catalog;
    RegisterEngineComponents(catalog);
    return catalog;
}

// The engine's and the game's classes and rules: what the program loads levels with.
inline Catalog GameCatalog() {
    Catalog catalog = EngineCatalog();
    RegisterGameComponents(catalog);
    return catalog;
}

}  // namespace pinfall::test
