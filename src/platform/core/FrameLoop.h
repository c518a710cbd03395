#pragma once

#include "platform/core/Pointer.h"

namespace pinfall {

class Scene;

// The one frame order of the game. Each Step is one frame:
//
//   1. input          the pointer takes this frame's events from its source
//   2. physics        fixed 1/120 s sub-steps (bodies pushed before, pulled back after)
//   3. first-frame    hooks of components started since the last frame
//   4. frame          hooks, in creation order
//   5. scheduled      due delayed and repeating calls, then resumed frame routines
//   6. navigation     agents move along the mesh
//   7. animation      controllers step, their events call named operations
//   8. late-frame     hooks, in creation order
//   9. destruction    objects and components destroyed this frame go; refs read absent
//  10. render         (window only, outside this class)
class FrameLoop {
  public:
    explicit FrameLoop(Scene& scene) : scene_(scene) {}
    void SetPointerSource(PointerSource* source) { source_ = source; }
    // Runs one frame that lasted `realSeconds` of real time (scaled by the time scale).
    void Step(float realSeconds);

  private:
    Scene& scene_;
    PointerSource* source_ = nullptr;
};

// The fixed frame time of headless runs and tests.
inline constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;

}  // namespace pinfall
