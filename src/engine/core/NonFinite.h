#pragma once

#include <cmath>

#include "platform/core/Math.h"

namespace pinfall {

class Object;

// Catches NaN and infinite positions, rotations, scales and velocities where they first
// appear (a transform is set, a body is stepped), before they spread through the scene.
// In debug and sanitizer builds that place is the bug, so the program stops there naming the
// object; in release builds the event is counted on the scene (the statistics overlay shows
// it) and the caller keeps the last good value or resets the body.
class NonFinite {
  public:
#if !defined(NDEBUG) || defined(PINFALL_STRICT_CHECKS)
    static constexpr bool kStops = true;
#else
    static constexpr bool kStops = false;
#endif

    static bool IsFinite(Vec3 v) {
        return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z);
    }
    static bool IsFinite(Quat q) {
        return IsFinite(q.x) && IsFinite(q.y) && IsFinite(q.z) && IsFinite(q.w);
    }

    // Reports a non-finite `what` ("position", "body velocity") given to `object`: stops the
    // program in a checked build, counts it on the object's scene otherwise.
    static void Report(const Object& object, const char* what);

  private:
    static bool IsFinite(float v) {
        return std::isfinite(v);
    }
};

}  // namespace pinfall
