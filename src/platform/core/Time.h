#pragma once

#include <cstdint>

namespace pinfall {

// The clock of one scene: the frame's delta time (scaled by the time scale) and the real
// time underneath it. The frame loop advances it; game code reads it.
struct Time {
    // Seconds of game time this frame: the real frame time times `timeScale`.
    float deltaTime = 0.0f;
    // Seconds of real time this frame, whatever the time scale.
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    // Game seconds since the scene started (sum of deltaTime).
    double time = 0.0;
    // Real seconds since the scene started (sum of unscaledDeltaTime).
    double realTime = 0.0;
    std::uint64_t frameCount = 0;
    // Frames per second the game asks the window to pace itself at; 0 = the display's.
    int targetFrameRate = 0;
};

}  // namespace pinfall
