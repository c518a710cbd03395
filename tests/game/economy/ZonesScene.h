#pragma once

#include <functional>
#include <string>

#include "platform/core/ComponentType.h"
#include "support/GameTestScene.h"

namespace pinfall::test {

// Sets a field of a loaded component through its table, as a scene file would.
inline void SetField(Component& component, const std::string& field, FieldScalar value) {
    const FieldInfo* info = component.Type().FindField(field);
    if (info == nullptr) {
        throw std::runtime_error(component.Type().name + " has no field " + field);
    }
    info->set(component, FieldValue{std::move(value)});
}

// The zones scene (tests/fixtures/game/zones_scene.json): the lane scene's player, lane and
// canvases, with an unlock zone that sells "Prize A" and reveals the inactive "Zone B", one
// not for sale, an upgrade zone under the lane, a hiring point for a plain test helper and
// an inactive back room that opens its wall and door. Loaded, not started.
class ZonesScene : public GameTestScene {
  public:
    ZonesScene() : GameTestScene(ReadFixture("game/zones_scene.json")) {}

    // Puts the player's feet on the named object's position.
    void StandAt(const std::string& name) {
        PlayerTransform().SetPosition(Named(name).GetTransform().Position());
    }
    void StandAway() { PlayerTransform().SetPosition({-18, 0, 20}); }
    void GiveCash(float amount) { SetField(ThePlayer(), "_cash", amount); }
    // Steps until `done` holds, at most `maxFrames` frames; whether it came to hold.
    bool StepUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) {
                return true;
            }
            Step();
        }
        return done();
    }
};

}  // namespace pinfall::test
