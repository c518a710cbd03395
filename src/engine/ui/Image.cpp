/*
 * Describes Image's fields in a static built at the first call: color and size carry range rules,
 * while sprite is added without one.
 */
#include "platform/ui/Image.h"

#include "platform/core/ComponentType.h"

namespace pinfall {

const ComponentType& Image::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Image>("Image")
                                          .Field("color", &Image::_color, FractionRange())
                                          .Field("sprite", &Image::_sprite)
                                          .Field("size", &Image::_size, PixelSizeRange())
                                          .Build();
    return type;
}

}  // namespace pinfall
