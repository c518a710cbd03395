/*
 * Registers the UI component types with a catalog, together with two rules on a whole scene: one
 * active screen canvas and one active world canvas. The rules are only stored here and count
 * canvases when they are run on a scene. InstallUiServices separately gives a scene its Screen.
 */
#include "engine/ui/UiSetup.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Catalog.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/MeshRenderer.h"
#include "platform/ui/ParticleEffect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldText.h"

namespace pinfall {

namespace {

// The UI model needs one canvas of each mode: the screen overlay and the world canvas.
SceneRules::Rule OneCanvas(bool overlay) {
    // The mode is captured by value because the rule outlives this call.
    return [overlay](const Scene& scene, std::vector<std::string>& problems) {
        std::size_t count = 0;
        for (const auto& object : scene.Objects()) {
            // An object under an inactive parent is passed over too, even if it is active itself.
            if (object == nullptr || !object->ActiveInHierarchy()) {
                continue;
            }
            for (const auto& c : object->Components()) {
                if (auto* canvas = dynamic_cast<const Canvas*>(c.get());
                    canvas != nullptr && canvas->Enabled() &&
                    canvas->IsScreenOverlay() == overlay) {
                    ++count;
                }
            }
        }
        // None is refused as well as several: two enabled overlay canvases give "found 2".
        if (count != 1) {
            problems.push_back(std::string("the scene needs exactly one active ") +
                               (overlay ? "screen canvas (renderMode ScreenSpaceOverlay)"
                                        : "world canvas (renderMode WorldSpace)") +
                               ", found " + std::to_string(count));
        }
    };
}

}  // namespace

void RegisterUiComponents(Catalog& registry) {
    registry.Register(Canvas::StaticType());
    registry.Register(RectTransform::StaticType());
    registry.Register(Text::StaticType());
    registry.Register(Image::StaticType());
    registry.Register(WorldText::StaticType());
    registry.Register(Camera::StaticType());
    registry.Register(MeshRenderer::StaticType());
    registry.Register(ParticleEffect::StaticType());
    registry.Rules().Add("screen canvas", OneCanvas(true));
    registry.Rules().Add("world canvas", OneCanvas(false));
}

// Must run before UI elements are created: RectTransform looks for the Screen once, in OnCreate,
// and an element that finds none is neither registered nor laid out.
void InstallUiServices(Scene& scene) {
    scene.AddService(std::make_unique<Screen>());
}

}  // namespace pinfall
