/*
 * Registers the Animator type with a catalog and gives a scene the AnimationSystem that steps its
 * animators and caches their controllers.
 */
#include "engine/animation/AnimationSetup.h"

#include <memory>

#include "engine/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/core/Catalog.h"
#include "platform/core/Scene.h"

namespace pinfall {

void RegisterAnimationComponents(Catalog& catalog) {
    catalog.Register(Animator::StaticType());
}

void InstallAnimationServices(Scene& scene) {
    scene.AddService(std::make_unique<AnimationSystem>());
}

}  // namespace pinfall
