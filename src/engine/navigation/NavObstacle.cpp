/*
 * Describes the obstacle's box, has NavigationCore check it at load, and tells the core when the
 * obstacle comes and goes.
 */
#include "platform/navigation/NavObstacle.h"

#include <string>
#include <vector>

#include "engine/core/TextEcho.h"
#include "engine/navigation/NavigationCore.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavigationWorld.h"

namespace pinfall {

const ComponentType& NavObstacle::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<NavObstacle>("NavObstacle")
            .Field("size", &NavObstacle::_size, SizeRange())
            .Field("center", &NavObstacle::_center, PositionRange())
            // Whether the mesh can take it: checked at load, so that a level that loads
            // also builds its navigation.
            .Validate([](const NavObstacle& o, std::vector<std::string>& problems) {
                // Looks for the service without requiring one; in a scene without it there is no
                // mesh to check against.
                if (auto* world = o.GetScene().FindService<NavigationWorld>()) {
                    std::vector<std::string> lines;
                    world->Core().CheckObstacle(o, lines);
                    for (const std::string& line : lines) {
                        problems.push_back("NavObstacle on " +
                                           TextEcho::Named(o.GetObject().Name()) + ": " + line);
                    }
                }
            })
            .Build();
    return type;
}

void NavObstacle::OnEnable() {
    // Does nothing until the mesh is built, as Build gathers the enabled obstacles itself.
    GetScene().Service<NavigationWorld>().Core().ObstacleEnabled(*this);
}

void NavObstacle::OnDisable() {
    // An obstacle that was not carved has record id 0, and the core then returns at once.
    GetScene().Service<NavigationWorld>().Core().ObstacleDisabled(*this);
}

}  // namespace pinfall
