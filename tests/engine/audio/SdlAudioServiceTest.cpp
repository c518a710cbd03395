#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/audio/SdlAudioService.h"

namespace pinfall::test {
namespace {

// Chooses SDL's audio driver for one test, as a machine without sound or with one would.
class DriverScope {
  public:
    explicit DriverScope(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
    ~DriverScope() { unsetenv("SDL_AUDIODRIVER"); }
};

TEST(SdlAudioServiceTest, WithoutADeviceOpenSaysWhyAndGivesNothing) {
    DriverScope scope("no-such-driver");
    std::string error;
    auto audio = SdlAudioService::Open(0.7f, 0.5f, error);
    EXPECT_EQ(audio, nullptr);
    EXPECT_NE(error.find("no sound"), std::string::npos) << error;
}

TEST(SdlAudioServiceTest, OnADeviceItPlaysMutesAndPausesAtTheAskedVolume) {
    // SDL's dummy driver takes the mixed sound and drops it, at the pace of a real device.
    DriverScope scope("dummy");
    std::string error;
    auto audio = SdlAudioService::Open(0.7f, 0.5f, error);
    ASSERT_NE(audio, nullptr) << error;
    EXPECT_FLOAT_EQ(audio->MasterVolume(), 0.7f);
    EXPECT_TRUE(audio->IsAudible());
    audio->Play(SoundEffect::StrikeCheer);
    audio->Play(SoundEffect::PinClatter, 0.5f, -0.3f);
    audio->SetMuted(true);
    EXPECT_FALSE(audio->IsAudible());
    audio->Play(SoundEffect::CashChing);
    audio->SetMuted(false);
    audio->SetPaused(true);
    EXPECT_FALSE(audio->IsAudible());
    audio->SetPaused(false);
    audio->SetMasterVolume(3.0f);
    EXPECT_FLOAT_EQ(audio->MasterVolume(), 1.0f);
}

}  // namespace
}  // namespace pinfall::test
