#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

namespace pinfall {

// One pile of cash waiting beside a till: the pile in the world, its hidden screen icon
// that flies to the cash counter when the pile is collected, and what it is worth. Copied by
// value; the till owns both objects until the collection destroys them.
struct CashStack {
    Ref<RectTransform> Icon;
    Ref<pinfall::Transform> Transform;
    float Money = 0.0f;
};

}  // namespace pinfall
