#pragma once

#include <vector>

#include "game/items/Container.h"
#include "platform/core/Material.h"

namespace pinfall {

// The ball shelf: every ball it makes, replacements included, gets a look chosen at random.
class BallContainer : public Container {
    PINFALL_COMPONENT(BallContainer)
  protected:
    Transform* CreateObject(Transform& point, bool isAddToList) override;

  private:
    std::vector<const Material*> _materials;  // the looks a new ball can get
};

}  // namespace pinfall
