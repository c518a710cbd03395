#pragma once

namespace pinfall {

class Scene;

// Registers every engine component class (colliders, bodies, agents, animators, canvases…)
// with the ComponentRegistry, for the scene loader. Safe to call more than once.
void RegisterEngineComponents();

// Installs the engine services (physics, navigation, animation…) on a new scene, before
// anything is loaded into it.
void InstallEngineServices(Scene& scene);

}  // namespace pinfall
