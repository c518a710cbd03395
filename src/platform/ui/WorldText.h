#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace pinfall {

// A text in the 3D world on the world canvas (a lane's counter), centred on its
// transform's world position and facing the camera.
class WorldText : public Component {
    PINFALL_COMPONENT(WorldText)
  public:
    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    // Height of a line in world units, before the transform's scale.
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }

  private:
    std::string _text;       // scene field
    Color _color;            // scene field
    float _fontSize = 0.5f;  // scene field
};

}  // namespace pinfall
