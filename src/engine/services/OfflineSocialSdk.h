#pragma once

#include "platform/services/SocialSdk.h"

namespace pinfall {

class OfflineSdkLog;

// The social service without a network: remembers whether it was started and records each
// call in the shared log as "social.<call>".
class OfflineSocialSdk : public SocialSdk {
  public:
    explicit OfflineSocialSdk(OfflineSdkLog& log) : log_(log) {}
    bool IsInitialised() const override;
    void Initialise() override;
    void ActivateApp() override;
    // Puts the service in the state of a platform that started it already (for tests of the
    // game's start-up); not recorded.
    void MarkInitialised() { initialised_ = true; }

  private:
    OfflineSdkLog& log_;
    bool initialised_ = false;
};

}  // namespace pinfall
