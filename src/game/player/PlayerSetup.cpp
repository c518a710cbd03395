#include <string>
#include <vector>

#include "game/GameSetup.h"
#include "game/player/Player.h"
#include "game/player/UI.h"
#include "game/shared/Character.h"
#include "platform/core/Catalog.h"
#include "platform/core/Scene.h"
#include "platform/ui/Camera.h"

namespace pinfall {

namespace {

// The camera follows the player and projects every screen indicator.
void CheckMainCamera(const Scene& scene, std::vector<std::string>& problems) {
    if (Camera::Main(scene) == nullptr) {
        problems.push_back("the scene needs an active Camera with \"main\": true");
    }
}

}  // namespace

void RegisterPlayerComponents(Catalog& catalog) {
    catalog.Register(Player::StaticType());
    catalog.Register(UI::StaticType());
    // The one screen canvas the full-hands indicator moves onto is the engine's own rule.
    catalog.Rules().Add("main camera", CheckMainCamera);
}

}  // namespace pinfall
