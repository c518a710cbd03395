/*
 * Answers which object shows at a pixel by casting a ray against boxes, without reading the
 * framebuffer. Aim must run first: it stores the camera's axes and, for each opaque shape, an
 * inverse matrix, which FirstDrawnAt then reuses for any number of pixels. Later movement goes
 * unseen until the next Aim, and the stored object pointers are borrowed, so the objects must
 * outlive the queries.
 */
#include "engine/render/ScreenRays.h"

#include <algorithm>
#include <limits>

#include "platform/core/FloatMaths.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Camera.h"
#include "platform/ui/MeshRenderer.h"

namespace pinfall {

namespace {

// Where the ray from `from` along `step` first enters the unit box, as a multiple of
// `step`, or a negative number if it misses the box (or starts inside it: the camera's own
// surroundings do not count).
float EntersUnitBox(Vec3 from, Vec3 step) {
    const float start[3] = {from.x, from.y, from.z};
    const float along[3] = {step.x, step.y, step.z};
    // Starting at 0 discards the part of the line behind the eye: a box wholly behind has a
    // negative leave, which ends as a miss.
    float enter = 0.0f;
    float leave = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these two faces never crosses them, and dividing by zero could give
        // NaN, so only the start's position decides.
        if (along[axis] == 0.0f) {
            if (start[axis] < -0.5f || start[axis] > 0.5f) {
                return -1.0f;
            }
            continue;
        }
        float t0 = (-0.5f - start[axis]) / along[axis];
        float t1 = (0.5f - start[axis]) / along[axis];
        // A negative step meets the far face first: from 2 with step -1, the pair 2.5 and 1.5
        // becomes 1.5 and 2.5.
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return -1.0f;
        }
    }
    return enter > 0.0f ? enter : -1.0f;
}

}  // namespace

void ScreenRays::Aim(const Scene& scene, const Camera& camera, int width, int height) {
    SightLines sight;
    sight.Aim(camera);
    shapes_.clear();
    for (const auto& object : scene.Objects()) {
        if (object == nullptr || object->IsTemplate() || !object->ActiveInHierarchy()) {
            continue;
        }
        const auto* visual = object->GetComponent<MeshRenderer>();
        if (visual == nullptr || !visual->Enabled() || visual->GetColor().a < 0.999f) {
            continue;
        }
        // Scales the unit box to the visual's size before placing it, so the inverse brings every
        // shape back to -0.5 to 0.5 on each axis.
        const Mat4 model = object->GetTransform().LocalToWorld() *
                           Mat4::TRS(Vec3::Zero(), Quat::Identity(), visual->Size());
        if (visual->Cutaway() && sight.Crosses(model)) {
            continue;
        }
        shapes_.push_back({object.get(), model.Inverse()});
    }
    const Transform& transform = camera.GetTransform();
    eye_ = transform.Position();
    forward_ = transform.Rotation() * Vec3::Forward();
    right_ = transform.Rotation() * Vec3::Right();
    up_ = transform.Rotation() * Vec3::Up();
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    halfHeight_ = Tan(camera.FieldOfView() * 0.5f * kDegToRad);
    halfWidth_ = halfHeight_ * static_cast<float>(width_) / static_cast<float>(height_);
}

const Object* ScreenRays::FirstDrawnAt(Vec2 pixel) const {
    const float x = 2.0f * pixel.x / static_cast<float>(width_) - 1.0f;
    const float y = 2.0f * pixel.y / static_cast<float>(height_) - 1.0f;
    // Left unnormalised: it advances one unit along forward, so the multiple found is depth in
    // front of the camera.
    const Vec3 direction = forward_ + right_ * (x * halfWidth_) + up_ * (y * halfHeight_);
    const Object* nearest = nullptr;
    float nearestT = std::numeric_limits<float>::max();
    for (const Shape& shape : shapes_) {
        const Vec3 from = TransformPoint(shape.worldToBox, eye_);
        // Subtracting two mapped points cancels the translation. Keeping the step's scaled length
        // makes multiples comparable between boxes of different sizes.
        const Vec3 step = TransformPoint(shape.worldToBox, eye_ + direction) - from;
        const float t = EntersUnitBox(from, step);
        if (t > 0.0f && t < nearestT) {
            nearestT = t;
            nearest = shape.object;
        }
    }
    return nearest;
}

}  // namespace pinfall
