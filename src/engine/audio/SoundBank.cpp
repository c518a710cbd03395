#include "engine/audio/SoundBank.h"

#include "engine/audio/MusicLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/core/FloatMaths.h"

namespace pinfall {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// The synthesiser's own noise, fixed-seeded so that every run sounds the same.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    // Uniform in [-1, 1].
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }
    // Uniform in [lo, hi].
    float Between(float lo, float hi) { return lo + (hi - lo) * 0.5f * (Next() + 1.0f); }

  private:
    std::uint32_t state_;
};

// A two-pole band-pass that rings at one frequency: what gives wood and a hinge their
// voice, and keeps their energy where a phone's speaker plays it.
class Resonator {
  public:
    // Rings at `hz`; `bandwidthHz` wide (narrower rings longer).
    Resonator(float hz, float bandwidthHz, int rate) {
        const float r = Exp(-std::numbers::pi_v<float> * bandwidthHz / static_cast<float>(rate));
        feedback1_ = 2.0f * r * Cos(kTwoPi * hz / static_cast<float>(rate));
        feedback2_ = -r * r;
        gain_ = 1.0f - r;
    }
    float Next(float in) {
        const float out = gain_ * in + feedback1_ * last_ + feedback2_ * beforeLast_;
        beforeLast_ = last_;
        last_ = out;
        return out;
    }

  private:
    float feedback1_;
    float feedback2_;
    float gain_;
    float last_ = 0.0f;
    float beforeLast_ = 0.0f;
};

// Attack-then-exponential-decay envelope at time t (seconds).
float Strike(float t, float attack, float decay) {
    if (t < 0.0f) {
        return 0.0f;
    }
    if (t < attack) {
        return t / attack;
    }
    return Exp(-(t - attack) / decay);
}

// Rises over `attack`, holds, and falls to 0 over the last `release` of `length`.
float Swell(float t, float length, float attack, float release) {
    if (t < 0.0f || t > length) {
        return 0.0f;
    }
    float rise = std::min(1.0f, t / attack);
    float fall = std::min(1.0f, (length - t) / release);
    return rise * fall;
}

// A soft bell: the fundamental and two inharmonic overtones that fade faster than it does,
// so that the note is bright only for its first few milliseconds.
float SoftBell(float t, float frequency) {
    return Sin(kTwoPi * frequency * t) +
           0.3f * Sin(kTwoPi * frequency * 2.76f * t) * Exp(-t / 0.05f) +
           0.06f * Sin(kTwoPi * frequency * 5.4f * t) * Exp(-t / 0.02f);
}

// A soft square: the first odd harmonics.
float Brass(float phase) {
    return Sin(phase) + Sin(3.0f * phase) / 3.0f + Sin(5.0f * phase) / 5.0f;
}

std::vector<float> Samples(int rate, float seconds) {
    return std::vector<float>(static_cast<std::size_t>(seconds * static_cast<float>(rate)), 0.0f);
}

// Scales the clip so its loudest sample is `peak`, and fades its last milliseconds so that
// it ends without a click.
void Finish(std::vector<float>& clip, int rate, float peak) {
    float loudest = 0.0f;
    for (float s : clip) {
        loudest = std::max(loudest, std::fabs(s));
    }
    const float gain = loudest > 0.0f ? peak / loudest : 0.0f;
    const std::size_t fade = std::min(clip.size(), static_cast<std::size_t>(rate / 200));
    for (std::size_t i = 0; i < clip.size(); ++i) {
        float tail = 1.0f;
        if (i + fade >= clip.size()) {
            tail = static_cast<float>(clip.size() - i) / static_cast<float>(fade + 1);
        }
        clip[i] *= gain * tail;
    }
}

// A quick upward blip.
std::vector<float> PickUp(int rate) {
    auto clip = Samples(rate, 0.09f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        float frequency = 420.0f + 900.0f * std::min(1.0f, t / 0.05f);
        phase += kTwoPi * frequency / static_cast<float>(rate);
        clip[i] = Sin(phase) * Strike(t, 0.003f, 0.025f);
    }
    return clip;
}

// A wooden knock: three inharmonic modes of a hollow block between 300 and 800 Hz, with a
// short tap of noise rung through the same wood.
std::vector<float> RackClunk(int rate) {
    auto clip = Samples(rate, 0.2f);
    Noise noise(7);
    Resonator wood(520.0f, 160.0f, rate);
    for (std::size_t i = 0; i < clip.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        float body = Sin(kTwoPi * 340.0f * t) + 0.7f * Sin(kTwoPi * 515.0f * t) +
                     0.35f * Sin(kTwoPi * 745.0f * t) * Exp(-t / 0.02f);
        float tap = wood.Next(noise.Next() * Strike(t, 0.0005f, 0.008f));
        clip[i] = body * Strike(t, 0.002f, 0.04f) + 12.0f * tap;
    }
    return clip;
}

// Many short hollow knocks at random moments, thinning out.
std::vector<float> PinClatter(int rate) {
    auto clip = Samples(rate, SoundBank::kClatterSeconds);
    Noise noise(11);
    constexpr int kKnocks = 20;
    for (int k = 0; k < kKnocks; ++k) {
        // Denser at the start, as the first pins go down together.
        float u = 0.5f * (noise.Next() + 1.0f);
        float start = 0.3f * u * u;
        float frequency = noise.Between(900.0f, 2600.0f);
        float loudness = noise.Between(0.4f, 1.0f) * (1.0f - start);
        auto first = static_cast<std::size_t>(start * static_cast<float>(rate));
        for (std::size_t i = first; i < clip.size(); ++i) {
            float t = static_cast<float>(i - first) / static_cast<float>(rate);
            if (t > 0.08f) {
                break;
            }
            float knock = Sin(kTwoPi * frequency * t) + 0.5f * Sin(kTwoPi * frequency * 1.58f * t) +
                          0.3f * noise.Next();
            clip[i] += loudness * knock * Strike(t, 0.0008f, 0.016f);
        }
    }
    return clip;
}

// A crowd's cheer: many voices of band-limited noise swelling in, each fluttering.
std::vector<float> StrikeCheer(int rate) {
    auto clip = Samples(rate, 1.3f);
    Noise noise(23);
    constexpr int kVoices = 6;
    std::array<float, kVoices> flutter{};
    std::array<float, kVoices> offset{};
    for (int v = 0; v < kVoices; ++v) {
        flutter[v] = noise.Between(5.0f, 11.0f);
        offset[v] = noise.Between(0.0f, kTwoPi);
    }
    float low = 0.0f;
    float lower = 0.0f;
    float whoop = 0.0f;
    float crowd = 0.0f;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        // Band-pass: the difference of two low-passes keeps the voice range.
        float n = noise.Next();
        low += 0.25f * (n - low);
        lower += 0.03f * (n - lower);
        float band = low - lower;
        // The flutter is slow: working it out every 16th sample is plenty.
        if (i % 16 == 0) {
            crowd = 0.0f;
            for (int v = 0; v < kVoices; ++v) {
                crowd += 0.5f + 0.5f * Sin(kTwoPi * flutter[v] * t + offset[v]);
            }
        }
        // One rising "woo" over the crowd.
        float frequency = 380.0f + 260.0f * std::min(1.0f, t / 0.35f);
        whoop += kTwoPi * frequency / static_cast<float>(rate);
        float voice = 0.15f * Sin(whoop) * Swell(t, 0.8f, 0.08f, 0.4f);
        clip[i] = (band * crowd / kVoices * 3.0f + voice) * Swell(t, 1.3f, 0.15f, 0.6f);
    }
    return clip;
}

// Two soft bell notes a fourth apart and a brush of coins, at `pitch` times the usual
// pitch; `seed` gives the coins their own rattle.
std::vector<float> CashChing(int rate, float pitch, std::uint32_t seed) {
    auto clip = Samples(rate, 0.45f);
    Noise noise(seed);
    // The coins: noise band-passed to the few kilohertz below the bells' brightest.
    float quick = 0.0f;
    float slow = 0.0f;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        float first = SoftBell(t, 1174.7f * pitch) * Strike(t, 0.002f, 0.07f);
        float second =
            t < 0.07f ? 0.0f
                      : SoftBell(t - 0.07f, 1568.0f * pitch) * Strike(t - 0.07f, 0.002f, 0.13f);
        float n = noise.Next();
        quick += 0.3f * (n - quick);
        slow += 0.06f * (n - slow);
        float rattle = (quick - slow) * Strike(t, 0.001f, 0.015f);
        clip[i] = 0.7f * first + second + 0.8f * rattle;
    }
    return clip;
}

// The ching's variants: a little flatter or sharper and with their own coins, so that a run
// of payments does not sound like one sample over and over.
std::vector<std::vector<float>> CashChings(int rate) {
    constexpr std::array<float, SoundBank::kMaxVariants> kPitches = {1.0f, 0.971f, 1.03f, 0.985f};
    std::vector<std::vector<float>> variants;
    for (std::size_t v = 0; v < kPitches.size(); ++v) {
        variants.push_back(CashChing(rate, kPitches[v], 31u + 17u * static_cast<std::uint32_t>(v)));
    }
    return variants;
}

// A rising major arpeggio, the last note held.
std::vector<float> ZoneFanfare(int rate) {
    auto clip = Samples(rate, 1.0f);
    constexpr std::array<float, 4> kNotes = {523.25f, 659.25f, 783.99f, 1046.5f};
    constexpr float kGap = 0.12f;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        float sum = 0.0f;
        for (std::size_t n = 0; n < kNotes.size(); ++n) {
            float start = kGap * static_cast<float>(n);
            bool last = n + 1 == kNotes.size();
            float length = last ? 1.0f - start : kGap * 1.6f;
            float local = t - start;
            if (local < 0.0f || local > length) {
                continue;
            }
            float vibrato = last ? 1.0f + 0.004f * Sin(kTwoPi * 5.5f * local) : 1.0f;
            sum += Brass(kTwoPi * kNotes[n] * vibrato * local) *
                   Swell(local, length, 0.01f, last ? 0.5f : 0.05f);
        }
        clip[i] = sum;
    }
    return clip;
}

// A hinge's creak: a slow, wavering train of clicks that rings the door's wood and the
// hinge's metal between 300 and 800 Hz, with air moving past.
std::vector<float> DoorSwing(int rate) {
    auto clip = Samples(rate, 0.55f);
    Noise noise(43);
    Resonator wood(430.0f, 90.0f, rate);
    Resonator hinge(640.0f, 70.0f, rate);
    Resonator draught(520.0f, 300.0f, rate);
    float phase = 0.0f;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        float frequency = 70.0f + 45.0f * t / 0.55f + 8.0f * Sin(kTwoPi * 13.0f * t);
        float before = phase;
        phase += frequency / static_cast<float>(rate);
        phase -= std::floor(phase);
        // One click a turn of the phase: the dry hinge catching.
        float click = phase < before ? 1.0f : 0.0f;
        float creak = wood.Next(click) + 0.8f * hinge.Next(click);
        float air = draught.Next(noise.Next());
        clip[i] = (creak + 0.25f * air) * Swell(t, 0.55f, 0.05f, 0.3f);
    }
    return clip;
}

}  // namespace

SoundBank SoundBank::Synthesised(int sampleRate) {
    SoundBank bank(sampleRate);
    bank.SetClip(SoundEffect::PickUp, PickUp(sampleRate));
    bank.SetClip(SoundEffect::RackClunk, RackClunk(sampleRate));
    bank.SetClip(SoundEffect::PinClatter, PinClatter(sampleRate));
    bank.SetClip(SoundEffect::StrikeCheer, StrikeCheer(sampleRate));
    bank.SetVariants(SoundEffect::CashChing, CashChings(sampleRate));
    bank.SetClip(SoundEffect::ZoneFanfare, ZoneFanfare(sampleRate));
    bank.SetClip(SoundEffect::DoorSwing, DoorSwing(sampleRate));
    for (int e = 0; e < kSoundEffectCount; ++e) {
        for (int v = 0; v < bank.variants_[e]; ++v) {
            Finish(bank.clips_[e][v], sampleRate, kPeak);
        }
    }
    bank.music_ = MusicLoop::Synthesised(sampleRate);
    for (float& sample : bank.music_) {
        sample *= kMusicPeak;
    }
    return bank;
}

void SoundBank::SetVariants(SoundEffect effect, std::vector<std::vector<float>> variants) {
    const int e = static_cast<int>(effect);
    const int count = std::clamp(static_cast<int>(variants.size()), 1, kMaxVariants);
    for (int v = 0; v < kMaxVariants; ++v) {
        clips_[e][v] = v < count && v < static_cast<int>(variants.size())
                           ? std::move(variants[static_cast<std::size_t>(v)])
                           : std::vector<float>{};
    }
    variants_[e] = count;
}

}  // namespace pinfall
