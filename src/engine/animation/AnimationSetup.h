#pragma once

namespace pinfall {

class Catalog;
class Scene;

// Adds Animator to the catalog.
void RegisterAnimationComponents(Catalog& catalog);
// Adds the AnimationSystem to a new scene.
void InstallAnimationServices(Scene& scene);

}  // namespace pinfall
