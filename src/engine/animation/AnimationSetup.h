#pragma once

namespace pinfall {

class Scene;

// Registers Animator with the component registry.
void RegisterAnimationComponents();
// Adds the AnimationSystem to a new scene.
void InstallAnimationServices(Scene& scene);

}  // namespace pinfall
