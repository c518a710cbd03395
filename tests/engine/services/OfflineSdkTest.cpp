/*
 * Checks that the social and analytics services installed into a scene write their calls to one
 * shared log, so the order between the two can be compared as a single list.
 */
#include <gtest/gtest.h>

#include "engine/services/OfflineSdkLog.h"
#include "engine/services/OutsideServicesSetup.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/services/SocialSdk.h"
#include "support/TestWorld.h"

namespace pinfall {
namespace {

TEST(OfflineSdkTest, CallsAreRecordedInOrderAcrossBothServices) {
    test::TestWorld world;
    InstallOutsideServices(world.scene);
    auto& social = world.scene.Service<SocialSdk>();
    auto& analytics = world.scene.Service<AnalyticsSdk>();

    EXPECT_FALSE(social.IsInitialised());
    social.Initialise();
    analytics.Initialise();
    EXPECT_TRUE(social.IsInitialised());
    social.ActivateApp();
    EXPECT_TRUE(analytics.IsInitialised());

    // Queries are logged like any other call, so each IsInitialised above, even the one expected
    // to be false, must appear at its place.
    EXPECT_EQ(world.scene.Service<OfflineSdkLog>().Calls(),
              (std::vector<std::string>{"social.IsInitialised", "social.Initialise",
                                        "analytics.Initialise", "social.IsInitialised",
                                        "social.ActivateApp", "analytics.IsInitialised"}));
}

}  // namespace
}  // namespace pinfall
