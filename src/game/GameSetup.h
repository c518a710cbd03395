#pragma once

namespace pinfall {

// Registers every game component class with the ComponentRegistry, and the game's
// requirements on a whole level with the SceneRules, for the scene loader. Safe to call
// more than once.
void RegisterGameComponents();

}  // namespace pinfall
