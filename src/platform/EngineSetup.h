#pragma once

namespace pinfall {

class Catalog;
class Scene;

// Adds every engine component class (colliders, bodies, agents, animators, canvases…) and
// the engine's scene rules (one screen canvas, one world canvas) to `catalog`.
void RegisterEngineComponents(Catalog& catalog);

// Installs the engine services (physics, navigation, animation…) on a new scene, before
// anything is loaded into it.
void InstallEngineServices(Scene& scene);

}  // namespace pinfall
