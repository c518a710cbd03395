#pragma once

#include <stdexcept>

namespace pinfall {

// Thrown where code reaches through a Ref (`->` or `*`) whose target is absent: destroyed
// while the game plays, or never set. The step that did it stops there instead of touching
// a destroyed object; who catches it decides whether the run stops or only that step.
class MissingTarget : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

}  // namespace pinfall
