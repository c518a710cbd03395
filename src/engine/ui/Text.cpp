/*
 * Describes Text to the component system: three alignment names, a font size from 0 to 10000 and a
 * color held to FractionRange, each table built once on first use.
 */
#include "platform/ui/Text.h"

namespace pinfall {

const EnumInfo& EnumNames<Text::Alignment>::Get() {
    static const EnumInfo info{{{"Left", 0}, {"Center", 1}, {"Right", 2}}};
    return info;
}

const ComponentType& Text::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Text>("Text")
            .Field("text", &Text::_text)
            .Field("color", &Text::_color, FractionRange())
            .Field("fontSize", &Text::_fontSize, InRange(0.0, 10000.0))
            .Field("alignment", &Text::_alignment)
            .Build();
    return type;
}

}  // namespace pinfall
