#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/FrameLoop.h"

namespace pinfall {
class Scene;
}

namespace pinfall::bench {

// The measurements of a whole-game benchmark, one frame at a time: each frame's time and
// its stages, and the heap allocations of the frames in which the game's rules copied
// nothing (Scene::CopiesMade), kept apart from those of the frames that copied. Begin before
// a frame, End after it; Report turns what it saw into the benchmark's counters.
class FrameRecorder {
  public:
    // Keeps the times of the first `maxFrames` frames (room made now, so recording
    // allocates nothing); allocations and copies are counted for every frame.
    explicit FrameRecorder(std::size_t maxFrames);
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    void Begin(const Scene& scene);
    void End(const Scene& scene, const FrameStageTimes& stages);

    // Counters, times in milliseconds: frame_mean_ms, frame_p99_ms and the same for the
    // stages physics, navigation, hooks (the game's hooks and scheduled work) and animation;
    // realtime_x (1/60 s over the mean frame); steady_allocs_per_frame and
    // steady_frames_with_allocs_pct over the frames that copied nothing; allocs_per_copy
    // and copies_per_frame over those that did; allocs_per_frame over all frames, and
    // copy_frames_pct, the share of frames that copied.
    void Report(benchmark::State& state) const;

    std::size_t SteadyAllocations() const { return steadyAllocations_; }
    std::size_t SteadyFrames() const { return steadyFrames_; }

  private:
    bool trap_ = false;  // PINFALL_BENCH_ALLOCATION_TRAP=1: arms the trap around each frame
    std::chrono::steady_clock::time_point start_;
    std::size_t allocationsBefore_ = 0;
    std::uint64_t copiesBefore_ = 0;

    std::vector<double> whole_;  // seconds
    std::vector<FrameStageTimes> stages_;
    std::size_t frames_ = 0;
    std::size_t steadyFrames_ = 0;
    std::size_t steadyAllocations_ = 0;
    std::size_t steadyFramesWithAllocations_ = 0;
    std::size_t copyAllocations_ = 0;
    std::uint64_t copies_ = 0;
};

}  // namespace pinfall::bench
