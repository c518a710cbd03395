#pragma once

#include "platform/core/SceneService.h"

namespace pinfall {

// The social-platform service the game starts at load.
class SocialSdk : public SceneService {
  public:
    virtual bool IsInitialised() const = 0;
    // Starts the service with its defaults: no completion callback, no callback for hiding
    // the game, no authorisation response.
    virtual void Initialise() = 0;
    // Tells the service the app has been activated (sent when it was already initialised).
    virtual void ActivateApp() = 0;
};

}  // namespace pinfall
