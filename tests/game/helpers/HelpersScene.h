#pragma once

#include <functional>
#include <string>

#include "game/helpers/BallHelper.h"
#include "game/lane/Track.h"
#include "platform/core/ComponentType.h"
#include "support/GameTestScene.h"

namespace pinfall::test {

// The helpers scene (tests/fixtures/game/helpers_scene.json): three lanes 8 apart, a ball
// shelf and a box shelf at the front, the player far off at the back and a ball helper
// standing near the ball shelf. Loaded, not started.
class HelpersScene : public GameTestScene {
  public:
    HelpersScene() : GameTestScene(ReadFixture("game/helpers_scene.json")) {}

    BallHelper& TheHelper() const { return Get<BallHelper>("Ball Helper"); }
    Track& Lane(int n) const { return Get<Track>("Lane " + std::to_string(n)); }
    // Racks `count` balls in lane `n` at once (they glide in and pay as usual).
    void Rack(int n, int count) {
        for (int i = 0; i < count; ++i) {
            Lane(n).AddBall(MakeItem("Ball", Lane(n).GoTopUpBall() + Vec3{0, 1, 0}));
        }
    }
    void SetField(Component& component, const std::string& field, FieldScalar value) {
        component.Type().FindField(field)->set(component, FieldValue{std::move(value)});
    }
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
