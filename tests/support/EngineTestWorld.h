#pragma once

#include "platform/EngineSetup.h"
#include "platform/core/Catalog.h"
#include "support/TestWorld.h"

namespace pinfall::test {

// A TestWorld with every engine service installed and its own catalog of the engine's
// component classes, as the game runs: for tests of game components and whole scenes.
class EngineTestWorld : public TestWorld {
  public:
    explicit EngineTestWorld(std::uint64_t seed = 1) : TestWorld(seed) {
        RegisterEngineComponents(catalog);
        InstallEngineServices(scene);
    }

    Catalog catalog;
};

}  // namespace pinfall::test
