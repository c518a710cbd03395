/*
 * Starts or activates the social service, then initialises analytics, reaching both through the
 * scene.
 */
#include "game/startup/SDK.h"

#include "platform/core/Scene.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/services/SocialSdk.h"

namespace pinfall {

const ComponentType& SDK::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<SDK>("SDK").Build();
    return type;
}

// Runs once per component, so disabling and enabling it again does not repeat the start-up.
void SDK::OnCreate() {
    SocialOn();
    AnalyticsOn();
}

void SDK::SocialOn() {
    SocialSdk& social = GetScene().Service<SocialSdk>();
    // One pass either activates or initialises, never both.
    if (social.IsInitialised()) {
        social.ActivateApp();
    } else {
        // Activation is not sent after a fresh start.
        social.Initialise();
    }
}

void SDK::AnalyticsOn() {
    GetScene().Service<AnalyticsSdk>().Initialise();
}

}  // namespace pinfall
