#include "game/items/BoxContainer.h"

namespace pinfall {

const ComponentType& BoxContainer::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<BoxContainer>("BoxContainer", &Container::StaticType())
            .Validate([](const BoxContainer& source, std::vector<std::string>& problems) {
                CheckSource(source, problems);
            })
            .Build();
    return type;
}

}  // namespace pinfall
