/*
 * Supplies the tables that describe MeshRenderer to the component system: the names and numbers of
 * its shapes, and the fields it exposes by name, with a range rule on the size alone.
 */
#include "platform/ui/MeshRenderer.h"

namespace pinfall {

const EnumInfo& EnumNames<MeshRenderer::Shape>::Get() {
    static const EnumInfo info{{{"box", 0},
                                {"sphere", 1},
                                {"cylinder", 2},
                                {"capsule", 3},
                                {"plane", 4},
                                {"pin", 5},
                                {"arrow", 6}}};
    return info;
}

const ComponentType& MeshRenderer::StaticType() {
    // Built on the first call and kept for the program's life, so callers may hold the returned
    // reference.
    static const ComponentType type = ComponentTypeBuilder<MeshRenderer>("MeshRenderer")
                                          .Field("shape", &MeshRenderer::_shape)
                                          .Field("size", &MeshRenderer::_size, SizeRange())
                                          .Field("material", &MeshRenderer::_material)
                                          .Field("cutaway", &MeshRenderer::_cutaway)
                                          .Build();
    return type;
}

}  // namespace pinfall
