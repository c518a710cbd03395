#pragma once

namespace pinfall {

class Catalog;
class Scene;

// Registers the UI model and visual components (Canvas, RectTransform, Text, Image,
// WorldText, Camera, MeshRenderer, ParticleEffect).
void RegisterUiComponents(Catalog& catalog);
// Adds the Screen to a new scene.
void InstallUiServices(Scene& scene);

}  // namespace pinfall
