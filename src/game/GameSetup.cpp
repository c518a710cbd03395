#include "game/GameSetup.h"

#include <string>
#include <vector>

#include "game/items/BallContainer.h"
#include "game/items/BoxContainer.h"
#include "game/items/TrashBox.h"
#include "game/player/Player.h"
#include "game/player/UI.h"
#include "game/startup/BallTest.h"
#include "game/startup/Client.h"
#include "game/startup/SDK.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Scene.h"
#include "platform/ui/Camera.h"
#include "scene/SceneRules.h"

namespace pinfall {

namespace {

// The camera follows the player and projects every screen indicator.
void CheckMainCamera(const Scene& scene, std::vector<std::string>& problems) {
    if (Camera::Main(scene) == nullptr) {
        problems.push_back("the scene needs an active Camera with \"main\": true");
    }
}

}  // namespace

void RegisterGameComponents() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    // Player and carrying.
    registry.Register(Player::StaticType());
    registry.Register(UI::StaticType());
    // Item sources and sinks.
    registry.Register(BallContainer::StaticType());
    registry.Register(BoxContainer::StaticType());
    registry.Register(TrashBox::StaticType());
    // Start-up services.
    registry.Register(SDK::StaticType());
    registry.Register(BallTest::StaticType());
    registry.Register(Client::StaticType());

    // The one screen canvas the full-hands indicator moves onto is the engine's own rule
    // ("screen canvas", registered with the engine's load options).
    SceneRules& rules = SceneRules::Instance();
    rules.Add("Player", SceneRules::ExactlyOne<Player>("Player"));
    rules.Add("UI", SceneRules::ExactlyOne<UI>("UI"));
    rules.Add("main camera", CheckMainCamera);
}

}  // namespace pinfall
