#include "engine/ui/UiSetup.h"

#include <memory>

#include "platform/core/ComponentType.h"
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

void RegisterUiComponents() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    registry.Register(Canvas::StaticType());
    registry.Register(RectTransform::StaticType());
    registry.Register(Text::StaticType());
    registry.Register(Image::StaticType());
    registry.Register(WorldText::StaticType());
    registry.Register(Camera::StaticType());
    registry.Register(MeshRenderer::StaticType());
    registry.Register(ParticleEffect::StaticType());
}

void InstallUiServices(Scene& scene) {
    scene.AddService(std::make_unique<Screen>());
}

}  // namespace pinfall
