#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace pinfall {

class Scene;

// A perspective camera looking along its transform's forward (+z), up along its up (+y).
// The scene's main camera (flag `main`; one per scene) is what the renderer draws from and
// what screen elements are projected with.
class Camera : public Component {
    PINFALL_COMPONENT(Camera)
  public:
    // The first active, enabled camera flagged main, or null.
    static Camera* Main(const Scene& scene);

    bool IsMain() const { return _main; }
    // Vertical field of view in degrees.
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    float NearClip() const { return _nearClip; }
    Color BackgroundColor() const { return _backgroundColor; }
    // What the camera frames (the player's figure), or null: walls marked `cutaway` that
    // stand between the camera and it are drawn see-through.
    Transform* Subject() const { return _subject.Get(); }

    // The pixel position (origin bottom-left, the Screen's size) where `world` appears, with
    // z its distance in front of the camera along the forward axis (negative: behind it,
    // where x and y mean nothing).
    Vec3 WorldToScreenPoint(Vec3 world) const;

    // For the renderer (OpenGL conventions): world to view space (right-handed, looking
    // down -z) and view to clip space for the Screen's aspect. WorldToScreenPoint uses the
    // same two matrices.
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

  private:
    bool _main = true;                                    // scene field
    float _fieldOfView = 60.0f;                           // scene field
    float _nearClip = 0.3f;                               // scene field
    float _farClip = 1000.0f;                             // scene field
    Color _backgroundColor = {0.2f, 0.22f, 0.28f, 1.0f};  // scene field
    Ref<Transform> _subject;                              // scene field
};

}  // namespace pinfall
