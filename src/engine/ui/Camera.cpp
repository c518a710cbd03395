/*
 * Describes a camera's saved fields and checks them, finds the main camera, and turns world
 * positions into pixels. WorldToScreenPoint chains the other two steps: ViewMatrix moves a point
 * into the camera's space and ProjectionMatrix applies the perspective. Both the projection and
 * the pixel result depend on the scene's Screen service, read at each call, so a resize shows in
 * the next result.
 */
#include "platform/ui/Camera.h"

#include <cmath>

#include "platform/core/ComponentType.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Screen.h"

namespace pinfall {

namespace {

// The first main camera outside templates, loaded or not: the one a scene means.
const Camera* FirstFlaggedMain(const Scene& scene) {
    // Goes by the scene's object order, so of two flagged cameras the earlier one counts as the
    // main one and only the later one is reported by the check below.
    for (const auto& object : scene.Objects()) {
        if (object == nullptr || object->IsTemplate()) {
            continue;
        }
        for (const auto& c : object->Components()) {
            if (auto* camera = dynamic_cast<const Camera*>(c.get());
                camera != nullptr && camera->IsMain()) {
                return camera;
            }
        }
    }
    return nullptr;
}

}  // namespace

const ComponentType& Camera::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Camera>("Camera")
            .Field("main", &Camera::_main)
            .Field("fieldOfView", &Camera::_fieldOfView, InRange(1.0, 179.0))
            .Field("nearClip", &Camera::_nearClip, InRange(0.001, bounds::kSize))
            .Field("farClip", &Camera::_farClip, InRange(0.001, 10.0 * bounds::kPosition))
            .Field("backgroundColor", &Camera::_backgroundColor, FractionRange())
            .Field("subject", &Camera::_subject)
            .Validate([](const Camera& camera, std::vector<std::string>& problems) {
                // The ranges above test each field alone; the pair is compared here. Equal planes
                // are refused too, as they would leave no depth between them.
                if (camera._farClip <= camera._nearClip) {
                    problems.push_back("Camera on '" + camera.GetObject().Name() +
                                       "': farClip must be greater than nearClip");
                }
                if (camera._main && FirstFlaggedMain(camera.GetScene()) != &camera) {
                    problems.push_back("Camera on '" + camera.GetObject().Name() +
                                       "': another camera is already the main camera; "
                                       "set \"main\": false on all but one");
                }
            })
            .Lasting()
            .Build();
    return type;
}

Camera* Camera::Main(const Scene& scene) {
    // Through the scene's type index: icons ask for the main camera every frame.
    return scene.FindFirstWhere<Camera>([](const Camera& camera) { return camera._main; });
}

Mat4 Camera::ViewMatrix() const {
    const Transform& transform = GetTransform();
    Vec3 position = transform.Position();
    Quat rotation = transform.Rotation();
    Vec3 right = rotation * Vec3::Right();
    Vec3 up = rotation * Vec3::Up();
    Vec3 back = -(rotation * Vec3::Forward());  // view space looks down -z
    Mat4 view;
    // The rows are the camera's axes, which undoes its rotation; its scale is ignored. The loop
    // fills three rows and relies on a new Mat4 having 0, 0, 0, 1 in the fourth.
    const Vec3 rows[3] = {right, up, back};
    for (int row = 0; row < 3; ++row) {
        view.At(row, 0) = rows[row].x;
        view.At(row, 1) = rows[row].y;
        view.At(row, 2) = rows[row].z;
        // Moves the eye to the origin: a point 10 units straight ahead comes out at z = -10.
        view.At(row, 3) = -Dot(rows[row], position);
    }
    return view;
}

Mat4 Camera::ProjectionMatrix() const {
    return Mat4::Perspective(_fieldOfView, GetScene().Service<Screen>().Aspect(), _nearClip,
                             _farClip);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Screen& screen = GetScene().Service<Screen>();
    Mat4 clipFromWorld = ProjectionMatrix() * ViewMatrix();
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    const float p[4] = {world.x, world.y, world.z, 1.0f};
    // Clip-space z is not worked out, because the result carries w as its depth instead.
    for (int k = 0; k < 4; ++k) {
        x += clipFromWorld.At(0, k) * p[k];
        y += clipFromWorld.At(1, k) * p[k];
        w += clipFromWorld.At(3, k) * p[k];
    }
    // w is the distance along the forward axis; on the camera's plane x and y are undefined.
    if (std::fabs(w) < 1e-12f) {
        return {0.0f, 0.0f, 0.0f};
    }
    float ndcX = x / w;
    float ndcY = y / w;
    // Maps -1..1 to the screen: on a width of 540, an ndcX of 0.5 gives 0.75 * 540 = 405. Behind
    // the camera w is negative and x and y come out mirrored, so callers must check z before using
    // them.
    return {(ndcX * 0.5f + 0.5f) * static_cast<float>(screen.Width()),
            (ndcY * 0.5f + 0.5f) * static_cast<float>(screen.Height()), w};
}

}  // namespace pinfall
