#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneService.h"

namespace pinfall {

// The record of every call the game made to the offline outside services, in order, as
// "social.Initialise", "analytics.Initialise" and so on. Nothing leaves the machine.
class OfflineSdkLog : public SceneService {
  public:
    void Record(std::string_view service, std::string_view call);
    const std::vector<std::string>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }

  private:
    std::vector<std::string> calls_;
};

}  // namespace pinfall
