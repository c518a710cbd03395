#include "engine/audio/SoundBank.h"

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

// A bell-like partial set: the fundamental and two inharmonic overtones.
float Bell(float t, float frequency) {
    return Sin(kTwoPi * frequency * t) + 0.5f * Sin(kTwoPi * frequency * 2.76f * t) +
           0.25f * Sin(kTwoPi * frequency * 5.4f * t);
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

// A low wooden thud with a short knock of noise on top.
std::vector<float> RackClunk(int rate) {
    auto clip = Samples(rate, 0.2f);
    Noise noise(7);
    float low = 0.0f;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        low += 0.2f * (noise.Next() - low);
        float body = Sin(kTwoPi * 105.0f * t) + 0.6f * Sin(kTwoPi * 230.0f * t);
        clip[i] = body * Strike(t, 0.002f, 0.05f) + 2.0f * low * Strike(t, 0.001f, 0.012f);
    }
    return clip;
}

// Many short hollow knocks at random moments, thinning out.
std::vector<float> PinClatter(int rate) {
    auto clip = Samples(rate, SoundBank::kClatterSeconds);
    Noise noise(11);
    constexpr int kKnocks = 14;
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
            clip[i] += loudness * knock * Strike(t, 0.0008f, 0.012f);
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

// Two bright bell notes and the rattle of coins.
std::vector<float> CashChing(int rate) {
    auto clip = Samples(rate, 0.5f);
    Noise noise(31);
    for (std::size_t i = 0; i < clip.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        float first = Bell(t, 2093.0f) * Strike(t, 0.001f, 0.08f);
        float second =
            t < 0.06f ? 0.0f : Bell(t - 0.06f, 2637.0f) * Strike(t - 0.06f, 0.001f, 0.14f);
        float rattle = noise.Next() * Strike(t, 0.0005f, 0.01f);
        clip[i] = 0.6f * first + second + 0.4f * rattle;
    }
    return clip;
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

// A hinge's creak: a low buzz that wavers, with air moving past.
std::vector<float> DoorSwing(int rate) {
    auto clip = Samples(rate, 0.55f);
    Noise noise(43);
    float phase = 0.0f;
    float air = 0.0f;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        float frequency = 70.0f + 45.0f * t / 0.55f + 8.0f * Sin(kTwoPi * 13.0f * t);
        phase += frequency / static_cast<float>(rate);
        phase -= std::floor(phase);
        // A thin pulse train, the sound of a dry hinge.
        float creak = phase < 0.12f ? 1.0f - phase / 0.12f : 0.0f;
        air += 0.05f * (noise.Next() - air);
        clip[i] = (0.7f * (creak - 0.06f) + 1.5f * air) * Swell(t, 0.55f, 0.05f, 0.3f);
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
    bank.SetClip(SoundEffect::CashChing, CashChing(sampleRate));
    bank.SetClip(SoundEffect::ZoneFanfare, ZoneFanfare(sampleRate));
    bank.SetClip(SoundEffect::DoorSwing, DoorSwing(sampleRate));
    for (auto& clip : bank.clips_) {
        Finish(clip, sampleRate, kPeak);
    }
    return bank;
}

}  // namespace pinfall
