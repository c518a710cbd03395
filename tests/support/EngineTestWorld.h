#pragma once

#include "platform/EngineSetup.h"
#include "support/TestWorld.h"

namespace pinfall::test {

// A TestWorld with every engine service installed and every engine component registered,
// as the game runs: for tests of game components and whole scenes.
class EngineTestWorld : public TestWorld {
  public:
    explicit EngineTestWorld(std::uint64_t seed = 1) : TestWorld(seed) {
        RegisterEngineComponents();
        InstallEngineServices(scene);
    }
};

}  // namespace pinfall::test
