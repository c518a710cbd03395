#include "platform/navigation/NavObstacle.h"

#include "engine/navigation/NavigationCore.h"
#include "platform/core/Scene.h"

namespace pinfall {

const ComponentType& NavObstacle::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<NavObstacle>("NavObstacle")
            .Field("size", &NavObstacle::_size)
            .Field("center", &NavObstacle::_center)
            .Validate([](const NavObstacle& o, auto& problems) {
                if (o._size.x < 0 || o._size.y < 0 || o._size.z < 0) {
                    problems.push_back("NavObstacle 'size' must not be negative");
                }
            })
            .Build();
    return type;
}

void NavObstacle::OnEnable() {
    GetScene().Service<NavigationWorld>().Core().ObstacleEnabled(*this);
}

void NavObstacle::OnDisable() {
    GetScene().Service<NavigationWorld>().Core().ObstacleDisabled(*this);
}

}  // namespace pinfall
