/*
 * Extends the general item source with a random material for each new ball. The base class makes
 * and places the copy, and the override then changes its look, so first balls and replacements
 * take the same path.
 */
#include "game/items/BallContainer.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/MeshRenderer.h"

namespace pinfall {

const ComponentType& BallContainer::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<BallContainer>("BallContainer", &Container::StaticType())
            .PINFALL_FIELD(_materials, Required("the balls' colours"))
            .Validate([](const BallContainer& source, std::vector<std::string>& problems) {
                const std::string who = "BallContainer on '" + source.GetObject().Name() + "'";
                // An unset template is passed over here because it cannot be dereferenced; the
                // base type already marks that field as required.
                if (source._itemTemplate &&
                    source._itemTemplate->GetObject().GetComponent<MeshRenderer>() == nullptr) {
                    problems.push_back(who + ": the ball template '" +
                                       source._itemTemplate->GetObject().Name() +
                                       "' has no visual (MeshRenderer) to give a material");
                }
            })
            .Build();
    return type;
}

Transform* BallContainer::CreateObject(Transform& point, bool isAddToList) {
    Transform* item = Container::CreateObject(point, isAddToList);
    auto* renderer = item->GetObject().GetComponent<MeshRenderer>();
    // With no materials listed, or no renderer on the copy, the ball keeps the template's look.
    // The check also keeps the random range from being empty.
    if (renderer != nullptr && !_materials.empty()) {
        const int index = GetScene().GetRandom().Range(0, static_cast<int>(_materials.size()));
        renderer->SetMaterial(_materials[index]);
    }
    return item;
}

}  // namespace pinfall
