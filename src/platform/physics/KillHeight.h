#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace pinfall {

// The level's floor of last resort: a moving body that falls below this height (it slipped
// through a floor) is stopped where it is, made kinematic and counted, instead of falling
// forever and keeping the simulation awake. Scene data, one per level, usually on the floor:
// `"KillHeight": {"height": -5}`. Game code that owns such a body (a lane's pins) puts it
// back with its own reset.
class KillHeight : public Component {
    PINFALL_COMPONENT(KillHeight)
  public:
    float Height() const { return _height; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    float _height = -10.0f;  // scene field
};

}  // namespace pinfall
