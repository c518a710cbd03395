/*
 * Describes the walkable box, has NavigationCore check it at load, and tells the core when the
 * surface comes and goes.
 */
#include "platform/navigation/NavSurface.h"

#include <string>
#include <vector>

#include "engine/core/TextEcho.h"
#include "engine/navigation/NavigationCore.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavigationWorld.h"

namespace pinfall {

const ComponentType& NavSurface::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<NavSurface>("NavSurface")
            .Field("size", &NavSurface::_size, SizeRange())
            .Field("center", &NavSurface::_center, PositionRange())
            // Whether the mesh can take it: checked at load, so that a level that loads
            // also builds its navigation.
            .Validate([](const NavSurface& s, std::vector<std::string>& problems) {
                if (auto* world = s.GetScene().FindService<NavigationWorld>()) {
                    std::vector<std::string> lines;
                    // Besides this box, the first sound surface also has the ground of the whole
                    // scene checked, so a problem with the total size appears under one surface
                    // only.
                    world->Core().CheckSurface(s, lines);
                    for (const std::string& line : lines) {
                        problems.push_back("NavSurface on " +
                                           TextEcho::Named(s.GetObject().Name()) + ": " + line);
                    }
                }
            })
            .Build();
    return type;
}

void NavSurface::OnEnable() {
    // Before the mesh is built this changes nothing, as Build collects the enabled surfaces.
    GetScene().Service<NavigationWorld>().Core().SurfaceEnabled(*this);
}

void NavSurface::OnDisable() {
    // The ground is not cut again here; its tiles are queued and follow in later steps.
    GetScene().Service<NavigationWorld>().Core().SurfaceDisabled(*this);
}

}  // namespace pinfall
