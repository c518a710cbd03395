#include "platform/ui/Image.h"

#include "platform/core/ComponentType.h"

namespace pinfall {

const ComponentType& Image::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Image>("Image")
                                          .Field("color", &Image::_color)
                                          .Field("sprite", &Image::_sprite)
                                          .Field("size", &Image::_size, {.min = 0.0})
                                          .Build();
    return type;
}

}  // namespace pinfall
