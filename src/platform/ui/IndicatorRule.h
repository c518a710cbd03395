#pragma once

#include "platform/core/ComponentType.h"

namespace pinfall {

// The rule of indicator and icon fields: the target is an object the owner moves about (a
// help arrow, a full-hands sign, a cash icon), so it may not be the owner's own object or
// one of its ancestors (the owner would move itself), nor a canvas or a camera.
FieldRules Indicator();

}  // namespace pinfall
