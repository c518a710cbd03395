/*
 * Logs each call before acting on it, so even the const query IsInitialised leaves an entry.
 */
#include "engine/services/OfflineAnalyticsSdk.h"

#include "engine/services/OfflineSdkLog.h"

namespace pinfall {

void OfflineAnalyticsSdk::Initialise() {
    log_.Record("analytics", "Initialise");
    initialised_ = true;
}

bool OfflineAnalyticsSdk::IsInitialised() const {
    log_.Record("analytics", "IsInitialised");
    return initialised_;
}

}  // namespace pinfall
