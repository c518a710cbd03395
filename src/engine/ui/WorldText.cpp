/*
 * Describes WorldText's fields in a static built at the first call; its font size uses SizeRange,
 * as mesh sizes do, rather than Text's 0 to 10000.
 */
#include "platform/ui/WorldText.h"

#include "platform/core/ComponentType.h"

namespace pinfall {

const ComponentType& WorldText::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<WorldText>("WorldText")
                                          .Field("text", &WorldText::_text)
                                          .Field("color", &WorldText::_color, FractionRange())
                                          .Field("fontSize", &WorldText::_fontSize, SizeRange())
                                          .Build();
    return type;
}

}  // namespace pinfall
