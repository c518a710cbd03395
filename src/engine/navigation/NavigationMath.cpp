/*
 * Stateless helpers for box geometry and number text. A local box becomes eight transformed
 * corners, whose bounds form an axis-aligned box suited to the range and overlap tests.
 */
#include "engine/navigation/NavigationMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/navigation/NavigationCore.h"
#include "platform/core/Transform.h"

namespace pinfall {

std::string NavigationMath::NumberText(double v) {
    char text[48];
    // Whole values below 1e15 print in full, so 4096 gives "4096"; others keep three significant
    // digits, so 0.12345 gives "0.123".
    std::snprintf(text, sizeof text, v == std::floor(v) && std::fabs(v) < 1e15 ? "%.0f" : "%.3g",
                  v);
    return text;
}

bool NavigationMath::BoxInRange(Vec3 lo, Vec3 hi) {
    const float m = NavigationCore::kMaxCoordinate;
    for (float v : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}) {
        // Negated so that NaN, which fails both comparisons, is rejected too.
        if (!(v >= -m && v <= m)) {
            return false;
        }
    }
    return true;
}

bool NavigationMath::OverlapsXZ(Vec3 aMin, Vec3 aMax, Vec3 bMin, Vec3 bMax) {
    // Inclusive comparisons: boxes that only share an edge overlap. Height is ignored.
    return aMin.x <= bMax.x && aMax.x >= bMin.x && aMin.z <= bMax.z && aMax.z >= bMin.z;
}

void NavigationMath::BoxCorners(const Transform& t, Vec3 center, Vec3 size, Vec3 out[8]) {
    const Vec3 half = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i choose the x, y and z sides: 5 gives +x, -y, +z.
        const Vec3 local{center.x + ((i & 1) != 0 ? half.x : -half.x),
                         center.y + ((i & 2) != 0 ? half.y : -half.y),
                         center.z + ((i & 4) != 0 ? half.z : -half.z)};
        out[i] = t.TransformPoint(local);
    }
}

void NavigationMath::Bounds(const Vec3 points[8], Vec3& lo, Vec3& hi) {
    // Seeding from a real point keeps the bounds tight wherever the box lies.
    lo = hi = points[0];
    for (int i = 1; i < 8; ++i) {
        lo = {std::min(lo.x, points[i].x), std::min(lo.y, points[i].y),
              std::min(lo.z, points[i].z)};
        hi = {std::max(hi.x, points[i].x), std::max(hi.y, points[i].y),
              std::max(hi.z, points[i].z)};
    }
}

}  // namespace pinfall
