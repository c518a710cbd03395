#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "platform/audio/AudioService.h"

namespace pinfall {

// The silent sound of headless runs and tests: it plays nothing and writes down every
// sound that would have been heard, with its volume and pan after the master volume.
class RecordingAudioService : public AudioService {
  public:
    // One sound that started.
    struct Played {
        SoundEffect effect;
        float volume;  // the asked volume times the master volume
        float pan;
    };

    explicit RecordingAudioService(float masterVolume = 1.0f);

    void Play(SoundEffect effect, float volume = 1.0f, float pan = 0.0f) override;
    void SetMasterVolume(float volume) override;
    float MasterVolume() const override { return master_; }
    void SetMuted(bool muted) override { muted_ = muted; }
    bool IsMuted() const override { return muted_; }
    void SetPaused(bool paused) override { paused_ = paused; }
    bool IsPaused() const override { return paused_; }

    // Every sound heard so far, in order (the first kHistoryLimit of them, so that a long
    // silent run does not grow without end; Count keeps counting).
    const std::vector<Played>& History() const { return played_; }
    static constexpr std::size_t kHistoryLimit = 10000;
    // How many times `effect` was heard.
    std::size_t Count(SoundEffect effect) const { return counts_[static_cast<int>(effect)]; }
    // Sounds asked for while nothing could be heard (muted, paused or at volume 0).
    std::size_t Dropped() const { return dropped_; }
    void Clear();

  private:
    float master_;
    bool muted_ = false;
    bool paused_ = false;
    std::vector<Played> played_;
    std::array<std::size_t, kSoundEffectCount> counts_{};
    std::size_t dropped_ = 0;
};

}  // namespace pinfall
