#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace pinfall {

// Starts the outside services the game links when the scene loads: the social SDK first,
// then the analytics SDK. Reports nothing else to either.
class SDK : public Component {
    PINFALL_COMPONENT(SDK)
  protected:
    void OnCreate() override;

  private:
    // Activates the social SDK if the platform started it already, or starts it.
    void SocialOn();
    void AnalyticsOn();
};

}  // namespace pinfall
