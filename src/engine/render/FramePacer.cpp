#include "engine/render/FramePacer.h"

#include <algorithm>

namespace pinfall {

float FramePacer::NextDelta(double nowSeconds) {
    const double delta = std::clamp(nowSeconds - last_, 0.0, kMaxFrameSeconds);
    last_ = nowSeconds;
    return static_cast<float>(delta);
}

void FramePacer::Restart(double nowSeconds) {
    last_ = nowSeconds;
    next_ = nowSeconds;
}

double FramePacer::WaitBefore(double nowSeconds, int targetFps) {
    if (targetFps <= 0) {
        next_ = nowSeconds;
        return 0.0;
    }
    const double period = 1.0 / targetFps;
    next_ += period;
    // Fell more than a frame behind (a slow frame): start a fresh schedule rather than
    // rushing frames out to catch up.
    if (next_ < nowSeconds - period) {
        next_ = nowSeconds;
    }
    return std::max(0.0, next_ - nowSeconds);
}

}  // namespace pinfall
