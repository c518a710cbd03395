/*
 * Logs each call, queries included; ActivateApp does nothing more and does not check that
 * Initialise came first.
 */
#include "engine/services/OfflineSocialSdk.h"

#include "engine/services/OfflineSdkLog.h"

namespace pinfall {

bool OfflineSocialSdk::IsInitialised() const {
    log_.Record("social", "IsInitialised");
    return initialised_;
}

void OfflineSocialSdk::Initialise() {
    log_.Record("social", "Initialise");
    initialised_ = true;
}

void OfflineSocialSdk::ActivateApp() {
    log_.Record("social", "ActivateApp");
}

}  // namespace pinfall
