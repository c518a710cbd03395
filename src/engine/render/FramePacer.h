#pragma once

namespace pinfall {

// The window's clock between presented frames: how much game time a frame advances (real
// time since the last frame, never more than a third of a second, so a stall or a pause
// does not make the game leap) and how long to sleep to hold the target frame rate.
class FramePacer {
  public:
    // The longest step one frame may take, in seconds.
    static constexpr double kMaxFrameSeconds = 1.0 / 3.0;

    explicit FramePacer(double nowSeconds) : last_(nowSeconds), next_(nowSeconds) {}

    // The step for the frame that starts at `nowSeconds`: the real time since the last
    // frame, clamped to [0, kMaxFrameSeconds].
    float NextDelta(double nowSeconds);
    // After a pause: the next frame counts from `nowSeconds`, not from before the pause.
    void Restart(double nowSeconds);
    // Seconds to wait at `nowSeconds` before starting the next frame at `targetFps`
    // frames per second (0: no wait, the display paces the frames).
    double WaitBefore(double nowSeconds, int targetFps);

  private:
    double last_;
    double next_;
};

}  // namespace pinfall
