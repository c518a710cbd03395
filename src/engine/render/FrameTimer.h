#pragma once

#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"

namespace pinfall {

class Scene;
struct RenderStats;

// Times the parts of each frame for the statistics overlay and the benchmark: the frame
// loop's own stage times, plus the drawing that the window run marks around it.
class FrameTimer {
  public:
    // Milliseconds one frame spent in each part.
    struct Split {
        double physics = 0.0;
        double logic = 0.0;  // hooks, delayed calls and routines
        double navigation = 0.0;
        double animation = 0.0;
        double drawing = 0.0;
        double total = 0.0;
    };

    void BeginFrame();
    // After FrameLoop::Step: takes that frame's stage times.
    void EndLogic(const FrameStageTimes& stages);
    void EndDrawing();
    // Averages the frames timed so far into the overlay's figures at once, rather than at the
    // end of the current one-second window (for a single picture of a short run).
    void Settle();

    const Split& Last() const { return last_; }
    // The overlay's lines: frames per second, the split, object and draw counts.
    void OverlayLines(const Scene& scene, const RenderStats& stats,
                      std::vector<std::string>& out) const;

    static double Now();

  private:
    double start_ = 0.0;
    double logicEnd_ = 0.0;
    FrameStageTimes stages_;
    Split last_;
    Split sum_;
    Split average_;
    int frames_ = 0;
    double windowStart_ = 0.0;
    double fps_ = 0.0;
};

}  // namespace pinfall
