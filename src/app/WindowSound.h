#pragma once

#include <memory>

#include "engine/audio/SoundObserver.h"
#include "platform/audio/AudioService.h"

namespace pinfall {

class Scene;
class SdlAudioService;

// The sound of a window run: the sound device with the music looping on it, or silence when
// the machine has none, and the observer that plays the game's effects as its events are
// announced.
class WindowSound {
  public:
    // Opens the device at `volumePercent` (0 to 100) with the music at `musicPercent` of
    // that (0 to 100); without a device says so in one line and goes on silently. The game's
    // events sound as `sounds` says.
    WindowSound(Scene& scene, const SoundMap& sounds, int volumePercent, int musicPercent);
    WindowSound(const WindowSound&) = delete;
    WindowSound& operator=(const WindowSound&) = delete;
    ~WindowSound();

    // After every frame of the game.
    void AfterFrame() { observer_->Observe(); }
    // The M key: the effects and the music together.
    void ToggleMute() { audio_->SetMuted(!audio_->IsMuted()); }
    // The settings panel's volumes, as the constructor takes them, from now on.
    void SetVolumes(int volumePercent, int musicPercent);
    // The game stands still while the window is minimised or without focus; so does the sound.
    void SetPaused(bool paused) { audio_->SetPaused(paused); }

  private:
    std::unique_ptr<AudioService> audio_;
    SdlAudioService* device_ = nullptr;  // audio_ when there is a sound device
    std::unique_ptr<SoundObserver> observer_;
};

}  // namespace pinfall
