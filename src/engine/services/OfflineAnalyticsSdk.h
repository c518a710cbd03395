#pragma once

#include "platform/services/AnalyticsSdk.h"

namespace pinfall {

class OfflineSdkLog;

// The analytics service without a network: remembers that it was started and records each
// call in the shared log as "analytics.<call>".
class OfflineAnalyticsSdk : public AnalyticsSdk {
  public:
    explicit OfflineAnalyticsSdk(OfflineSdkLog& log) : log_(log) {}
    void Initialise() override;
    bool IsInitialised() const override;

  private:
    OfflineSdkLog& log_;
    bool initialised_ = false;
};

}  // namespace pinfall
