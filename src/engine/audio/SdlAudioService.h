#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/audio/SoundBank.h"
#include "platform/audio/AudioService.h"

namespace pinfall {

// The sound of window runs: SDL2's default output device, 48 kHz stereo, mixed in SDL's
// audio callback by a Mixer, the effects over the looping music.
class SdlAudioService : public AudioService {
  public:
    static constexpr int kSampleRate = 48000;

    // Opens the device and synthesises the effects and the music, which plays at
    // `musicVolume` (0 to 1) under the master volume; null with `error` set when there is no
    // device (a machine without sound, a CI runner).
    static std::unique_ptr<SdlAudioService> Open(float masterVolume, float musicVolume,
                                                 std::string& error);
    SdlAudioService(const SdlAudioService&) = delete;
    SdlAudioService& operator=(const SdlAudioService&) = delete;
    ~SdlAudioService() override;

    void Play(SoundEffect effect, float volume = 1.0f, float pan = 0.0f) override;
    void SetMasterVolume(float volume) override;
    float MasterVolume() const override { return master_; }
    void SetMuted(bool muted) override;
    bool IsMuted() const override { return muted_; }
    void SetPaused(bool paused) override;
    bool IsPaused() const override { return paused_; }
    // The music's level under the master volume, 0 (none) to 1, from now on.
    void SetMusicVolume(float volume) { mixer_.SetMusicGain(volume); }

  private:
    SdlAudioService();
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    SoundBank bank_;
    Mixer mixer_;
    std::uint32_t device_ = 0;
    float master_ = 1.0f;
    bool muted_ = false;
    bool paused_ = false;
};

}  // namespace pinfall
