#pragma once

#include "platform/core/Pointer.h"

namespace pinfall {

class Scene;

// Real seconds the last frame spent in each stage, for the statistics overlay.
struct FrameStageTimes {
    double physics = 0.0;
    double hooks = 0.0;      // first-frame, frame and late-frame hooks, input and destruction
    double scheduled = 0.0;  // delayed and repeating calls, frame routines
    double navigation = 0.0;
    double animation = 0.0;
    // The game's own code: hooks and scheduled work.
    double Logic() const { return hooks + scheduled; }
};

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
    const FrameStageTimes& LastStageTimes() const { return times_; }

  private:
    Scene& scene_;
    PointerSource* source_ = nullptr;
    FrameStageTimes times_;
};

// The fixed frame time of headless runs and tests.
inline constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;

}  // namespace pinfall
