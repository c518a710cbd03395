#pragma once

#include "engine/render/ShaderProgram.h"

namespace pinfall {

// What the last frame cost the GPU side: for the statistics overlay and the benchmark.
struct RenderStats {
    int drawCalls = 0;
    int programChanges = 0;  // shader programs made current
    int uploads = 0;         // buffer writes (each may wait for the GL to finish with it)
    int triangles = 0;
    int instances = 0;
    int figures = 0;
    int texts = 0;
};

// What the passes of one frame share: the program the GL has current, so that a pass makes
// one current only when it is not already, and the frame's statistics they all add to.
class DrawState {
  public:
    // Forgets the last frame: its statistics, and the current program (the caller may have
    // changed it between frames).
    void BeginFrame();
    // Makes `program` current unless it already is.
    void UseProgram(const ShaderProgram& program);
    bool IsCurrent(const ShaderProgram& program) const { return program.Id() == currentProgram_; }
    RenderStats& Stats() { return stats_; }
    const RenderStats& Stats() const { return stats_; }

  private:
    RenderStats stats_;
    unsigned currentProgram_ = 0;
};

}  // namespace pinfall
