#include "platform/EngineSetup.h"

#include "platform/core/Scene.h"
#include "engine/animation/AnimationSetup.h"
#include "engine/services/OutsideServicesSetup.h"
#include "engine/ui/UiSetup.h"

namespace pinfall {

// Each subsystem adds its registration and its service here, one line each.

void RegisterEngineComponents() {
    RegisterAnimationComponents();
    RegisterUiComponents();
}

void InstallEngineServices(Scene& scene) {
    InstallAnimationServices(scene);
    InstallUiServices(scene);
    InstallOutsideServices(scene);
    (void)scene;
}

}  // namespace pinfall
