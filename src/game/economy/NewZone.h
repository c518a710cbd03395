#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace pinfall {

class Door;

// Opens an area the first time it becomes active (an unlock zone bought it): the wall that
// closed it off is removed, so figures can walk in at once, and the leaves of its doors are
// hidden, leaving the doorways open.
class NewZone : public Component {
    PINFALL_COMPONENT(NewZone)
  public:
    Object* Obstacle() const { return _obstacle.Get(); }

  protected:
    // Removes the obstacle, then hides every door's leaves in order.
    void OnFirstFrame() override;

  private:
    std::vector<Ref<Door>> _doors;
    Ref<Object> _obstacle;  // the wall between the area and the rest of the alley
};

}  // namespace pinfall
