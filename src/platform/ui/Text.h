#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"

namespace pinfall {

// A text label on the screen canvas, drawn at its transform's pixel position (x and y of
// the world position), vertically centred on it. Fading is done by lowering the colour's
// alpha.
class Text : public Component {
    PINFALL_COMPONENT(Text)
  public:
    // Where the text lies horizontally relative to its position.
    enum class Alignment { Left, Center, Right };

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    // Height of a line in pixels.
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    Alignment GetAlignment() const { return _alignment; }
    void SetAlignment(Alignment alignment) { _alignment = alignment; }

  private:
    std::string _text;                         // scene field
    Color _color;                              // scene field
    float _fontSize = 32.0f;                   // scene field
    Alignment _alignment = Alignment::Center;  // scene field
};

template <>
struct EnumNames<Text::Alignment> {
    static const EnumInfo& Get();
};

}  // namespace pinfall
