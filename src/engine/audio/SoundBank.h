#pragma once

#include <array>
#include <vector>

#include "platform/audio/AudioService.h"

namespace pinfall {

// The samples of every sound effect, mono floats in [-1, 1] at one sample rate. Made once
// at start-up and never changed while a mixer plays from it.
class SoundBank {
  public:
    // Every effect synthesised at `sampleRate` (a few milliseconds of work): short
    // envelopes over tones and noise, each peaking at kPeak.
    static SoundBank Synthesised(int sampleRate);
    // A bank of silent (empty) effects; tests fill it with SetClip.
    explicit SoundBank(int sampleRate) : sampleRate_(sampleRate) {}

    int SampleRate() const { return sampleRate_; }
    const std::vector<float>& Clip(SoundEffect effect) const {
        return clips_[static_cast<int>(effect)];
    }
    void SetClip(SoundEffect effect, std::vector<float> samples) {
        clips_[static_cast<int>(effect)] = std::move(samples);
    }
    // Seconds the effect lasts.
    double Seconds(SoundEffect effect) const {
        return static_cast<double>(Clip(effect).size()) / sampleRate_;
    }

    // The loudest sample of a synthesised effect, leaving room for a few at once.
    static constexpr float kPeak = 0.6f;
    // How long the synthesised pin clatter lasts; the observer spaces clatters by it.
    static constexpr float kClatterSeconds = 0.45f;

  private:
    int sampleRate_;
    std::array<std::vector<float>, kSoundEffectCount> clips_;
};

}  // namespace pinfall
