/*
 * Describes Canvas to the component system: two render modes by name and a sort order held to the
 * signed 16-bit range, each built on first use.
 */
#include "platform/ui/Canvas.h"

namespace pinfall {

const EnumInfo& EnumNames<Canvas::RenderMode>::Get() {
    static const EnumInfo info{{{"ScreenSpaceOverlay", 0}, {"WorldSpace", 1}}};
    return info;
}

const ComponentType& Canvas::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Canvas>("Canvas")
            .Field("renderMode", &Canvas::_renderMode)
            .Field("sortOrder", &Canvas::_sortOrder, InRange(-32768, 32767))
            .Build();
    return type;
}

}  // namespace pinfall
