#include "platform/navigation/NavSurface.h"

#include "engine/navigation/NavigationCore.h"
#include "platform/core/Scene.h"

namespace pinfall {

const ComponentType& NavSurface::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<NavSurface>("NavSurface")
            .Field("size", &NavSurface::_size)
            .Field("center", &NavSurface::_center)
            .Validate([](const NavSurface& s, auto& problems) {
                if (s._size.x < 0 || s._size.y < 0 || s._size.z < 0) {
                    problems.push_back("NavSurface 'size' must not be negative");
                }
            })
            .Build();
    return type;
}

void NavSurface::OnEnable() {
    GetScene().Service<NavigationWorld>().Core().SurfaceEnabled(*this);
}

void NavSurface::OnDisable() {
    GetScene().Service<NavigationWorld>().Core().SurfaceDisabled(*this);
}

}  // namespace pinfall
