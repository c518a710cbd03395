#pragma once

#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace pinfall {

// One food box on a cafe's counter or flying there: its scene object and the portions of
// food it still holds. The food templates are the cafe's own list, shared, not copied.
class Box {
  public:
    // Portions in a fresh box.
    static constexpr int kPortions = 3;

    Box(pinfall::Transform& t, const std::vector<Ref<pinfall::Transform>>& foods);

    // The box's scene object; absent once it has been destroyed.
    pinfall::Transform* Transform() const { return _transform.Get(); }
    int FoodCount() const { return _foodCount; }
    // For a box taken up again from a dump: the portions it still held.
    void SetFoodCount(int count) { _foodCount = count; }

    // Takes one portion: a food template drawn uniformly from the cafe's list (the template
    // itself, not a copy), or null when the list is empty.
    pinfall::Transform* GetFood();

  private:
    const std::vector<Ref<pinfall::Transform>>* _foodVariants;
    Ref<pinfall::Transform> _transform;
    int _foodCount = kPortions;
};

}  // namespace pinfall
