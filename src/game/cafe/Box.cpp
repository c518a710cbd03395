/*
 * Keeps a box's portion count and draws a random food template for each portion.
 */
#include "game/cafe/Box.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall {

Box::Box(pinfall::Transform& t, const std::vector<Ref<pinfall::Transform>>& foods)
    : _foodVariants(&foods), _transform(&t) {}

pinfall::Transform* Box::GetFood() {
    // Counted before the early return, so a call that answers null still uses up a portion.
    --_foodCount;
    const std::vector<Ref<pinfall::Transform>>& foods = *_foodVariants;
    if (foods.empty() || !_transform) {
        return nullptr;
    }
    Random& random = _transform->GetObject().GetScene().GetRandom();
    return foods[static_cast<std::size_t>(random.Range(0, static_cast<int>(foods.size())))].Get();
}

}  // namespace pinfall
