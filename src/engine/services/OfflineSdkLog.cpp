/*
 * Joins service and call with a dot, reserving the exact length first, and appends the entry.
 */
#include "engine/services/OfflineSdkLog.h"

namespace pinfall {

void OfflineSdkLog::Record(std::string_view service, std::string_view call) {
    std::string entry;
    entry.reserve(service.size() + 1 + call.size());
    entry.append(service).append(".").append(call);
    calls_.push_back(std::move(entry));
}

}  // namespace pinfall
