/*
 * Gathers the subsystems' component registrations and service installs behind two calls, one
 * filling a Catalog and one equipping a Scene, by passing the argument on to each subsystem's own
 * function.
 */
#include "platform/EngineSetup.h"

#include "engine/animation/AnimationSetup.h"
#include "engine/physics/PhysicsSetup.h"
#include "engine/services/OutsideServicesSetup.h"
#include "engine/ui/UiSetup.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavigationWorld.h"

namespace pinfall {

// Each subsystem adds its registration and its service here, one line each.

void RegisterEngineComponents(Catalog& catalog) {
    RegisterAnimationComponents(catalog);
    RegisterPhysicsComponents(catalog);
    RegisterUiComponents(catalog);
    RegisterNavigationComponents(catalog);
}

void InstallEngineServices(Scene& scene) {
    InstallAnimationServices(scene);
    InstallPhysicsServices(scene);
    InstallUiServices(scene);
    InstallOutsideServices(scene);
    // Navigation's service is built here directly and handed over to the scene.
    scene.AddService(std::make_unique<NavigationWorld>(scene));
    (void)scene;
}

}  // namespace pinfall
