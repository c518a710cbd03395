#include "game/shared/ScreenAnchor.h"

#include <algorithm>

#include "platform/core/ComponentType.h"
#include "platform/core/Transform.h"
#include "platform/ui/Camera.h"

namespace pinfall {

std::optional<Vec3> ScreenAnchor::ScreenPoint(const Camera* camera, Vec3 world) const {
    if (camera == nullptr) {
        return std::nullopt;
    }
    // The offset is added before projection, so it counts in world units, not pixels.
    const Vec3 screen = camera->WorldToScreenPoint(world + offset_);
    return Vec3{screen.x, screen.y, 0.0f};
}

void ScreenAnchor::Place(Transform& element, const Camera* camera, Vec3 world) const {
    if (std::optional<Vec3> at = ScreenPoint(camera, world)) {
        // A point far behind the camera projects to huge pixels: kept within what a scene
        // file holds, so that a dump of the screen loads (it is off the screen either way).
        const auto within = [](float v) {
            const auto limit = static_cast<float>(bounds::kPosition);
            return std::clamp(v, -limit, limit);
        };
        element.SetPosition({within(at->x), within(at->y), at->z});
    }
}

}  // namespace pinfall
