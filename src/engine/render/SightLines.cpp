/*
 * Tests whether a box stands between the camera and the subject it follows. Aim stores the eye and
 * three points up the subject's height, and Crosses then checks those segments against a box given
 * by its model matrix. Aim has to run again once the camera or subject has moved. Without an
 * active subject, Crosses reports false.
 */
#include "engine/render/SightLines.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/ui/Camera.h"
#include "platform/ui/MeshRenderer.h"

namespace pinfall {

void SightLines::Aim(const Camera& camera) {
    const Transform* subject = camera.Subject();
    aimed_ = subject != nullptr && subject->GetObject().ActiveInHierarchy();
    // The eye and targets keep their earlier values here, so aimed_ must be checked before they
    // are used.
    if (!aimed_) {
        return;
    }
    eye_ = camera.GetTransform().Position();
    float height = kDefaultHeight;
    if (const auto* visual = subject->GetObject().GetComponent<MeshRenderer>(); visual != nullptr) {
        height = visual->Size().y * subject->LossyScale().y;
    }
    const Vec3 feet = subject->Position();
    for (std::size_t i = 0; i < kHeightFractions.size(); ++i) {
        targets_[i] = feet + Vec3{0.0f, height * kHeightFractions[i], 0.0f};
    }
}

bool SightLines::Crosses(const Mat4& model) const {
    if (!aimed_) {
        return false;
    }
    for (const Vec3& target : targets_) {
        if (SegmentCrossesBox(eye_, target, model)) {
            return true;
        }
    }
    return false;
}

bool SightLines::SegmentCrossesBox(Vec3 from, Vec3 to, const Mat4& model) {
    // In the cube's own space the box is axis-aligned: clip the segment by its three slabs.
    const Mat4 local = model.Inverse();
    const Vec3 a = TransformPoint(local, from);
    const Vec3 b = TransformPoint(local, to);
    const float start[3] = {a.x, a.y, a.z};
    const float step[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        // Parallel to this slab, the segment misses if it starts outside; otherwise this axis sets
        // no limit, and skipping it avoids dividing by zero.
        if (step[axis] == 0.0f) {
            if (start[axis] < -0.5f || start[axis] > 0.5f) {
                return false;
            }
            continue;
        }
        // Fractions of the segment at the two faces: starting at -2 with step 4 gives 0.375 and
        // 0.625.
        float t0 = (-0.5f - start[axis]) / step[axis];
        float t1 = (0.5f - start[axis]) / step[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return false;
        }
    }
    return true;
}

}  // namespace pinfall
