#pragma once

#include <string>
#include <vector>

#include "platform/core/SceneService.h"

namespace pinfall {

class Scene;
struct RenderStats;

// Times the parts of each frame for the statistics overlay and the benchmark. Added as the
// scene's last service, so its stage calls mark the end of physics, navigation and
// animation; the window run marks the frame's start, the end of logic and the end of drawing.
class FrameTimer : public SceneService {
  public:
    // Milliseconds one frame spent in each part.
    struct Split {
        double physics = 0.0;
        double logic = 0.0;  // hooks, delayed calls, routines and navigation
        double animation = 0.0;
        double drawing = 0.0;
        double total = 0.0;
    };

    void BeginFrame();
    void EndLogic();
    void EndDrawing();
    void StepPhysics(const Time&) override;
    void StepNavigation(const Time&) override;
    void StepAnimation(const Time&) override;

    const Split& Last() const { return last_; }
    // Averages over the last second, for a steady read-out.
    const Split& Average() const { return average_; }
    double FramesPerSecond() const { return fps_; }
    // The overlay's lines: frames per second, the split, object and draw counts.
    void OverlayLines(const Scene& scene, const RenderStats& stats,
                      std::vector<std::string>& out) const;

    static double Now();

  private:
    double start_ = 0.0;
    double physicsEnd_ = 0.0;
    double navigationEnd_ = 0.0;
    double animationEnd_ = 0.0;
    double logicEnd_ = 0.0;
    Split last_;
    Split sum_;
    Split average_;
    int frames_ = 0;
    double windowStart_ = 0.0;
    double fps_ = 0.0;
};

}  // namespace pinfall
