#pragma once

#include <string>

#include "platform/core/Math.h"

namespace pinfall {

// A renderer material: a name and a colour. The scene owns its materials; components and
// visuals point at them, and a source may swap a copy's material for another.
struct Material {
    std::string name;
    Color color;
};

}  // namespace pinfall
