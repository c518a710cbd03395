/*
 * Opens the sound device for a window run or, when that fails, puts a recording service in its
 * place. Effects, mute and pause then go through audio_ without asking which it is; only the music
 * volume needs the real device.
 */
#include "app/WindowSound.h"

#include <cstdio>
#include <string>
#include <utility>

#include "engine/audio/RecordingAudioService.h"
#include "engine/audio/SdlAudioService.h"

namespace pinfall {

WindowSound::WindowSound(Scene& scene, const SoundMap& sounds, int volumePercent,
                         int musicPercent) {
    const float volume = static_cast<float>(volumePercent) / 100.0f;
    std::string error;
    std::unique_ptr<SdlAudioService> device =
        SdlAudioService::Open(volume, static_cast<float>(musicPercent) / 100.0f, error);
    // Taken before the move below empties `device`. It stays null when Open failed, which is what
    // SetVolumes tests.
    device_ = device.get();
    audio_ = std::move(device);
    if (audio_ == nullptr) {
        std::fprintf(stderr, "pinfall: %s; playing without sound\n", error.c_str());
        audio_ = std::make_unique<RecordingAudioService>(volume);
    }
    // Built last, since it needs audio_ to be non-null.
    observer_ = std::make_unique<SoundObserver>(scene, *audio_, sounds);
}

void WindowSound::SetVolumes(int volumePercent, int musicPercent) {
    audio_->SetMasterVolume(static_cast<float>(volumePercent) / 100.0f);
    if (device_ != nullptr) {
        device_->SetMusicVolume(static_cast<float>(musicPercent) / 100.0f);
    }
}

// The observer goes first: it plays through the sound service.
WindowSound::~WindowSound() {
    observer_.reset();
}

}  // namespace pinfall
