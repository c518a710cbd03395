#pragma once

#include "platform/core/SceneService.h"

namespace pinfall {

// The analytics service the game starts at load. The game reports nothing else to it.
class AnalyticsSdk : public SceneService {
  public:
    virtual void Initialise() = 0;
    virtual bool IsInitialised() const = 0;
};

}  // namespace pinfall
