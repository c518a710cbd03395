#include "platform/ui/WorldText.h"

#include "platform/core/ComponentType.h"

namespace pinfall {

const ComponentType& WorldText::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<WorldText>("WorldText")
                                          .Field("text", &WorldText::_text)
                                          .Field("color", &WorldText::_color)
                                          .Field("fontSize", &WorldText::_fontSize, {.min = 0.0})
                                          .Build();
    return type;
}

}  // namespace pinfall
