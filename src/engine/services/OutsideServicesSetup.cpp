/*
 * Gives a scene one call log and two offline services that write to it.
 */
#include "engine/services/OutsideServicesSetup.h"

#include <memory>

#include "engine/services/OfflineAnalyticsSdk.h"
#include "engine/services/OfflineSdkLog.h"
#include "engine/services/OfflineSocialSdk.h"
#include "platform/core/Scene.h"

namespace pinfall {

void InstallOutsideServices(Scene& scene) {
    auto log = std::make_unique<OfflineSdkLog>();
    // Taken before the move empties the pointer; both services keep this reference, so the log
    // must outlive them.
    OfflineSdkLog& shared = *log;
    scene.AddService(std::move(log));
    scene.AddService(std::make_unique<OfflineSocialSdk>(shared));
    scene.AddService(std::make_unique<OfflineAnalyticsSdk>(shared));
}

}  // namespace pinfall
