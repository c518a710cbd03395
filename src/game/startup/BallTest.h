#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace pinfall {

// A test aid: throws the bowling ball it sits on each time the screen is tapped.
class BallTest : public Component {
    PINFALL_COMPONENT(BallTest)
  protected:
    void OnFrame() override;

  private:
    float _offsetX = 1.0f;  // greatest sideways part of a throw, units per second
    float _force = 5.0f;    // forward part of a throw, units per second
};

}  // namespace pinfall
