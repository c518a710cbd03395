#include "platform/EngineSetup.h"

#include "platform/core/Scene.h"

namespace pinfall {

// Each subsystem adds its registration and its service here, one line each.

void RegisterEngineComponents() {
}

void InstallEngineServices(Scene& scene) {
    (void)scene;
}

}  // namespace pinfall
