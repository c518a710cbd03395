/*
 * Measures where each frame's time goes and averages it over windows of at least one second. Each
 * frame must call BeginFrame, EndLogic and EndDrawing in that order, because drawing time is the
 * gap between the last two and the total runs from the first. EndDrawing adds the frame to running
 * sums, Settle turns them into averages and a frame rate, and OverlayLines prints only those
 * settled figures, which are zero until the first Settle.
 */
#include "engine/render/FrameTimer.h"

#include <algorithm>

#include <chrono>
#include <cstdio>

#include "engine/render/Renderer.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace pinfall {

// The steady clock never steps back when the system time changes; its epoch is arbitrary, so only
// differences between readings mean anything.
double FrameTimer::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FrameTimer::BeginFrame() {
    start_ = Now();
    // Zero marks a window not yet opened, so only the first frame sets it here; Settle moves it on
    // afterwards.
    if (windowStart_ == 0.0) {
        windowStart_ = start_;
    }
}

void FrameTimer::EndLogic(const FrameStageTimes& stages) {
    logicEnd_ = Now();
    stages_ = stages;
}

void FrameTimer::EndDrawing() {
    const double end = Now();
    // Stage times arrive in seconds and are kept in milliseconds.
    last_.physics = stages_.physics * 1000.0;
    last_.logic = stages_.Logic() * 1000.0;
    last_.navigation = stages_.navigation * 1000.0;
    last_.animation = stages_.animation * 1000.0;
    last_.drawing = (end - logicEnd_) * 1000.0;
    last_.total = (end - start_) * 1000.0;
    sum_.physics += last_.physics;
    sum_.logic += last_.logic;
    sum_.navigation += last_.navigation;
    sum_.animation += last_.animation;
    sum_.drawing += last_.drawing;
    sum_.total += last_.total;
    ++frames_;
    if (end - windowStart_ >= 1.0) {
        Settle();
    }
}

void FrameTimer::Settle() {
    // With no frames the previous averages stay, and the division by zero below is avoided.
    if (frames_ == 0) {
        return;
    }
    const double end = Now();
    const double n = frames_;
    average_ = {sum_.physics / n,   sum_.logic / n,   sum_.navigation / n,
                sum_.animation / n, sum_.drawing / n, sum_.total / n};
    // The rate uses the whole window, including waits between frames: 60 frames in 1.02 s read
    // 58.8 fps even if each took 4 ms. The floor guards against an empty interval.
    fps_ = n / std::max(end - windowStart_, 1e-6);
    sum_ = {};
    frames_ = 0;
    windowStart_ = end;
}

void FrameTimer::OverlayLines(const Scene& scene, const RenderStats& stats,
                              std::vector<std::string>& out) const {
    // One buffer serves every line, since each is copied into a string before the next overwrites
    // it.
    char line[128];
    out.clear();
    std::snprintf(line, sizeof line, "%.0f fps  frame %.2f ms", fps_, average_.total);
    out.emplace_back(line);
    std::snprintf(line, sizeof line, "logic %.2f  physics %.2f  nav %.2f ms", average_.logic,
                  average_.physics, average_.navigation);
    out.emplace_back(line);
    std::snprintf(line, sizeof line, "animation %.2f  drawing %.2f ms", average_.animation,
                  average_.drawing);
    out.emplace_back(line);
    std::snprintf(line, sizeof line, "objects %zu  figures %d  texts %d", scene.ObjectCount(),
                  stats.figures, stats.texts);
    out.emplace_back(line);
    std::snprintf(line, sizeof line, "draws %d  instances %d  triangles %d", stats.drawCalls,
                  stats.instances, stats.triangles);
    out.emplace_back(line);
    if (const auto* physics = scene.FindService<PhysicsWorld>();
        physics != nullptr && physics->KilledBodyCount() > 0) {
        // Bodies that slipped through a floor and were stopped at the kill height.
        std::snprintf(line, sizeof line, "fallen bodies %zu", physics->KilledBodyCount());
        out.emplace_back(line);
    }
    if (scene.NonFiniteCount() > 0) {
        // Poses or velocities that turned NaN or infinite and were put back (release builds).
        std::snprintf(line, sizeof line, "non-finite resets %llu",
                      static_cast<unsigned long long>(scene.NonFiniteCount()));
        out.emplace_back(line);
    }
}

}  // namespace pinfall
