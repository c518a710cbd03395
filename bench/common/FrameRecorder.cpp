/*
 * Measures frames between a Begin and an End and turns the sums into benchmark counters. Begin
 * stores starting readings, End subtracts them and files the frame as steady or copying, and
 * Report only reads the totals, so each End needs its own Begin first. Time samples stop once the
 * reserved room is full while the counts go on, so the two may cover different numbers of frames.
 */
#include "common/FrameRecorder.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "common/AllocationCounter.h"
#include "platform/core/Scene.h"

namespace pinfall::bench {

// The reserved capacity doubles as the limit End checks, so no separate maximum is kept.
FrameRecorder::FrameRecorder(std::size_t maxFrames) : trap_(AllocationTrapWanted()) {
    whole_.reserve(maxFrames);
    stages_.reserve(maxFrames);
}

void FrameRecorder::Begin(const Scene& scene) {
    copiesBefore_ = scene.CopiesMade();
    allocationsBefore_ = AllocationCount();
    // Read after the two counters so that reading them stays out of the frame's time; End reads
    // the clock first for the same reason.
    start_ = std::chrono::steady_clock::now();
    if (trap_) {
        ArmAllocationTrap(true);
    }
}

void FrameRecorder::End(const Scene& scene, const FrameStageTimes& stages) {
    const auto end = std::chrono::steady_clock::now();
    // Taken before any printing below, whose own allocations must not count towards the frame. The
    // trap is disarmed before printing too, so the debugger does not stop there.
    const std::size_t made = AllocationCount() - allocationsBefore_;
    if (trap_) {
        ArmAllocationTrap(false);
    }
    const std::uint64_t copied = scene.CopiesMade() - copiesBefore_;
    ++frames_;
    // Both vectors grow together, so index i means the same frame in each.
    if (whole_.size() < whole_.capacity()) {
        whole_.push_back(std::chrono::duration<double>(end - start_).count());
        stages_.push_back(stages);
    }
    if (copied == 0) {
        ++steadyFrames_;
        steadyAllocations_ += made;
        steadyFramesWithAllocations_ += made > 0 ? 1 : 0;
        if (trap_ && made > 0) {
            // Tells the debugger's log which of the stops above belonged to a steady frame.
            std::fprintf(stderr, "steady frame %zu made %zu allocations\n", frames_, made);
        }
    } else {
        if (trap_) {
            std::fprintf(stderr, "frame %zu copied %" PRIu64 " objects, %zu allocations\n", frames_,
                         copied, made);
        }
        copies_ += copied;
        copyAllocations_ += made;
    }
}

void FrameRecorder::Report(benchmark::State& state) const {
    // Mean and 99th percentile of one measure over the recorded frames, in milliseconds.
    auto report = [&](const char* name, auto pick) {
        if (whole_.empty()) {
            return;
        }
        std::vector<double> values;
        values.reserve(whole_.size());
        double sum = 0.0;
        for (std::size_t i = 0; i < whole_.size(); ++i) {
            values.push_back(pick(i) * 1e3);
            sum += values.back();
        }
        std::sort(values.begin(), values.end());
        const double mean = sum / static_cast<double>(values.size());
        state.counters[std::string(name) + "_mean_ms"] = mean;
        // 200 samples give index 198, the second largest; up to 100 samples the index is the last
        // one, so the figure is the slowest frame.
        state.counters[std::string(name) + "_p99_ms"] =
            values[std::min(values.size() - 1, values.size() * 99 / 100)];
        if (std::string(name) == "frame" && mean > 0.0) {
            state.counters["realtime_x"] = kHeadlessFrameSeconds * 1e3 / mean;
        }
    };
    report("frame", [&](std::size_t i) { return whole_[i]; });
    report("physics", [&](std::size_t i) { return stages_[i].physics; });
    report("navigation", [&](std::size_t i) { return stages_[i].navigation; });
    report("hooks", [&](std::size_t i) { return stages_[i].Logic(); });
    report("animation", [&](std::size_t i) { return stages_[i].animation; });

    // Gives 0 instead of dividing by zero, as when every frame copied and none was steady.
    const auto share = [](std::size_t part, std::size_t whole) {
        return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
    };
    state.counters["steady_allocs_per_frame"] = share(steadyAllocations_, steadyFrames_);
    // Beside it, every frame's: the frames that copy allocate by nature, and they are part of
    // what the game costs.
    state.counters["allocs_per_frame"] = share(steadyAllocations_ + copyAllocations_, frames_);
    state.counters["copy_frames_pct"] = 100.0 * share(frames_ - steadyFrames_, frames_);
    state.counters["steady_frames_with_allocs_pct"] =
        100.0 * share(steadyFramesWithAllocations_, steadyFrames_);
    // Divides by objects, not frames: two frames copying 3 and 5 objects with 40 allocations
    // between them give 5.
    state.counters["allocs_per_copy"] =
        copies_ > 0 ? static_cast<double>(copyAllocations_) / static_cast<double>(copies_) : 0.0;
    state.counters["copies_per_frame"] =
        frames_ > 0 ? static_cast<double>(copies_) / static_cast<double>(frames_) : 0.0;
}

}  // namespace pinfall::bench
