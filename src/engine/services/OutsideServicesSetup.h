#pragma once

namespace pinfall {

class Scene;

// Adds the offline analytics and social services, and their shared call log, to a scene.
void InstallOutsideServices(Scene& scene);

}  // namespace pinfall
