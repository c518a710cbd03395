/*
 * Projects a world point, shifted by the stored offset, to flat screen coordinates; placement
 * reuses that query and writes nothing when it returns empty.
 */
#include "game/shared/ScreenAnchor.h"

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
        element.SetPosition(*at);
    }
}

}  // namespace pinfall
