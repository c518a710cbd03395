#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Material.h"
#include "platform/core/Math.h"

namespace pinfall {

// The visual of an object: a simple shape in a material's colour. The shape fills a local
// box of `size` around the object's origin (then the transform's scale applies): a box of
// those extents; a sphere (ellipsoid) of those diameters; a cylinder, capsule or bowling
// pin standing along y with height size.y and diameter size.x; a plane lying flat (its
// normal +y) of size.x by size.z; an arrow pointing along +z, size.z long with a head
// size.x wide (drawn bobbing gently, as a marker that calls the eye).
class MeshRenderer : public Component {
    PINFALL_COMPONENT(MeshRenderer)
  public:
    // The shapes the renderer can draw.
    enum class Shape { Box, Sphere, Cylinder, Capsule, Plane, Pin, Arrow };

    Shape GetShape() const { return _shape; }
    void SetShape(Shape shape) { _shape = shape; }
    Vec3 Size() const { return _size; }
    void SetSize(Vec3 size) { _size = size; }
    // The material, or null for the renderer's plain white.
    const Material* GetMaterial() const { return _material; }
    void SetMaterial(const Material* material) { _material = material; }
    // The material's colour, or white without one.
    Color GetColor() const { return _material != nullptr ? _material->color : Color{}; }
    // A wall that may be cut away: drawn see-through while it stands between the main
    // camera and the camera's subject, so the player's figure is never hidden behind it.
    bool Cutaway() const { return _cutaway; }
    void SetCutaway(bool cutaway) { _cutaway = cutaway; }

  private:
    Shape _shape = Shape::Box;            // scene field
    Vec3 _size = Vec3::One();             // scene field
    const Material* _material = nullptr;  // scene field
    bool _cutaway = false;                // scene field
};

template <>
struct EnumNames<MeshRenderer::Shape> {
    static const EnumInfo& Get();
};

}  // namespace pinfall
