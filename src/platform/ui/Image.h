#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace pinfall {

// A flat picture on the screen canvas: a named sprite (an icon the renderer knows, such as
// "cash" or "arrow"; empty for a plain rectangle) tinted by a colour, centred on its
// transform's pixel position.
class Image : public Component {
    PINFALL_COMPONENT(Image)
  public:
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    const std::string& Sprite() const { return _sprite; }
    void SetSprite(std::string sprite) { _sprite = std::move(sprite); }
    // Width and height in pixels before the transform's scale.
    Vec2 Size() const { return {_size.x, _size.y}; }
    void SetSize(Vec2 size) { _size = {size.x, size.y, 0.0f}; }

  private:
    Color _color;                       // scene field
    std::string _sprite;                // scene field
    Vec3 _size = {64.0f, 64.0f, 0.0f};  // scene field, x and y used
};

}  // namespace pinfall
