#pragma once

#include <cstdint>
#include <string>

#include "game/player/Player.h"
#include "platform/core/ComponentType.h"
#include "support/GameTestScene.h"

namespace pinfall::test {

// The shipped alley, loaded with its level rules, for the autopilot's tests.
class AlleyWorld : public GameTestScene {
  public:
    explicit AlleyWorld(std::uint64_t seed = 1)
        : GameTestScene(ReadFixture("../../assets/scenes/alley.json"), true, seed) {}
    // Sets the wallet before the start, as a scene could.
    void SetCash(float cash) {
        ThePlayer().Type().FindField("_cash")->set(ThePlayer(), FieldValue{cash});
    }
    // Puts the player down at `where` (the agent follows: a jump onto the mesh).
    void Teleport(Vec3 where) { PlayerTransform().SetPosition(where); }
};

}  // namespace pinfall::test
