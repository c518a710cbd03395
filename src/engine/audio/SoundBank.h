#pragma once

#include <array>
#include <vector>

#include "platform/audio/AudioService.h"

namespace pinfall {

// The samples of every sound effect and of the music loop, mono floats in [-1, 1] at one
// sample rate. An effect may come in a few variants (the cash ching does), of which the
// mixer picks one per play so that a sound heard often does not repeat exactly. Made once at
// start-up and never changed while a mixer plays from it.
class SoundBank {
  public:
    // The most variants an effect may have.
    static constexpr int kMaxVariants = 4;

    // Every effect and the music synthesised at `sampleRate`: short envelopes over tones
    // and noise, each effect peaking at kPeak and the music at kMusicPeak.
    static SoundBank Synthesised(int sampleRate);
    // A bank of silent (empty) effects and no music; tests fill it with SetClip.
    explicit SoundBank(int sampleRate) : sampleRate_(sampleRate) {}

    int SampleRate() const { return sampleRate_; }
    // The effect's first variant, or one of the others.
    const std::vector<float>& Clip(SoundEffect effect, int variant = 0) const {
        return clips_[static_cast<int>(effect)][static_cast<std::size_t>(variant)];
    }
    // How many variants the effect has (1 for one clip, empty or not).
    int Variants(SoundEffect effect) const { return variants_[static_cast<int>(effect)]; }
    // Makes `samples` the effect's only clip.
    void SetClip(SoundEffect effect, std::vector<float> samples) {
        SetVariants(effect, {std::move(samples)});
    }
    // Makes `variants` (1 to kMaxVariants of them, any more are dropped) the effect's clips.
    void SetVariants(SoundEffect effect, std::vector<std::vector<float>> variants);
    // Seconds the effect's first variant lasts.
    double Seconds(SoundEffect effect) const {
        return static_cast<double>(Clip(effect).size()) / sampleRate_;
    }
    // The music, which loops from its end straight to its start; empty for none.
    const std::vector<float>& Music() const { return music_; }
    void SetMusic(std::vector<float> samples) { music_ = std::move(samples); }

    // The loudest sample of a synthesised effect, leaving room for a few at once.
    static constexpr float kPeak = 0.6f;
    // The loudest sample of the synthesised music: well under the effects, which it
    // accompanies.
    static constexpr float kMusicPeak = 0.16f;
    // How long the synthesised pin clatter lasts; the observer spaces clatters by it.
    static constexpr float kClatterSeconds = 0.45f;

  private:
    int sampleRate_;
    std::array<std::array<std::vector<float>, kMaxVariants>, kSoundEffectCount> clips_;
    std::array<int, kSoundEffectCount> variants_ = [] {
        std::array<int, kSoundEffectCount> ones{};
        ones.fill(1);
        return ones;
    }();
    std::vector<float> music_;
};

}  // namespace pinfall
