#include "engine/audio/MusicLoop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/core/FloatMaths.h"

namespace pinfall {

namespace {

// Equal-tempered pitch of a MIDI note number.
double NoteHz(int note) {
    return 440.0 * Pow(2.0, (note - 69) / 12.0);
}

// A sine that advances by rotating a unit vector, which is far cheaper per sample than
// calling sin and, in double precision, stays on pitch over the whole loop.
class Oscillator {
  public:
    Oscillator(double hz, int sampleRate) {
        const double step = 2.0 * std::numbers::pi * hz / sampleRate;
        stepCos_ = Cos(step);
        stepSin_ = Sin(step);
    }
    double Next() {
        const double value = sin_;
        const double nextSin = sin_ * stepCos_ + cos_ * stepSin_;
        cos_ = cos_ * stepCos_ - sin_ * stepSin_;
        sin_ = nextSin;
        return value;
    }

  private:
    double sin_ = 0.0;
    double cos_ = 1.0;
    double stepCos_;
    double stepSin_;
};

// The synthesiser's own noise, fixed-seeded so that the loop is the same on every run.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    // Uniform in [-1, 1].
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

  private:
    std::uint32_t state_;
};

// Writes into the loop, wrapping past its end to its start, so that tails carry over.
class LoopWriter {
  public:
    LoopWriter(std::vector<float>& loop, int sampleRate) : loop_(loop), rate_(sampleRate) {}
    int Rate() const { return rate_; }
    std::size_t At(double seconds) const {
        return static_cast<std::size_t>(std::llround(seconds * rate_)) % loop_.size();
    }
    // Adds `value` at `index` and moves it on by one sample, round to the start at the end.
    void Add(std::size_t& index, double value) {
        loop_[index] += static_cast<float>(value);
        index = index + 1 == loop_.size() ? 0 : index + 1;
    }

  private:
    std::vector<float>& loop_;
    int rate_;
};

// A smooth 0-to-1 ramp (smoothstep) over x in [0, 1]: no corner at either end, so nothing
// clicks.
double Ramp(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

// A held pad note: two slightly detuned sines and a soft octave, faded in and out on smooth
// ramps.
void Pad(LoopWriter& out, double start, double hold, double hz, double level) {
    constexpr double kAttack = 0.5;
    constexpr double kRelease = 0.9;
    const auto length = static_cast<std::size_t>((hold + kRelease) * out.Rate());
    std::size_t at = out.At(start);
    Oscillator low(hz * 0.998, out.Rate());
    Oscillator high(hz * 1.002, out.Rate());
    Oscillator octave(hz * 2.0, out.Rate());
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / out.Rate();
        const double envelope = Ramp(t / kAttack) * (1.0 - Ramp((t - hold) / kRelease));
        const double tone = low.Next() + high.Next() + 0.25 * octave.Next();
        out.Add(at, level * envelope * tone);
    }
}

// A plucked note that dies away: a sine with a quieter second harmonic that fades faster.
void Pluck(LoopWriter& out, double start, double seconds, double hz, double level, double decay) {
    const auto length = static_cast<std::size_t>(seconds * out.Rate());
    std::size_t at = out.At(start);
    Oscillator fundamental(hz, out.Rate());
    Oscillator second(hz * 2.0, out.Rate());
    // The decays kept as running products: an exp a sample would be most of the work.
    const double fade = Exp(-1.0 / (decay * out.Rate()));
    const double secondFade = Exp(-1.0 / (0.08 * out.Rate()));
    double body = 1.0;
    double overtone = 0.3;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / out.Rate();
        const double attack = std::min(1.0, t / 0.004);
        const double tail = std::min(1.0, (seconds - t) / 0.05);
        const double tone = fundamental.Next() * body + second.Next() * overtone;
        body *= fade;
        overtone *= secondFade;
        out.Add(at, level * attack * tail * tone);
    }
}

// A soft kick: a sine that drops from 110 to 50 Hz under a short decay.
void Kick(LoopWriter& out, double start, double level) {
    const auto length = static_cast<std::size_t>(0.25 * out.Rate());
    std::size_t at = out.At(start);
    double phase = 0.0;
    const double drop = Exp(-1.0 / (0.03 * out.Rate()));
    const double fade = Exp(-1.0 / (0.07 * out.Rate()));
    double sweep = 60.0;
    double body = 1.0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / out.Rate();
        phase += 2.0 * std::numbers::pi * (50.0 + sweep) / out.Rate();
        sweep *= drop;
        const double envelope = std::min(1.0, t / 0.003) * body;
        body *= fade;
        out.Add(at, level * envelope * Sin(phase));
    }
}

// A brush of noise under a short decay, band-passed as the difference of a `fast` and a
// `slow` low-pass (their smoothing factors per sample).
void Brush(LoopWriter& out, Noise& noise, double start, double level, double decay, double fast,
           double slow) {
    const auto length = static_cast<std::size_t>(6.0 * decay * out.Rate());
    std::size_t at = out.At(start);
    double quick = 0.0;
    double lazy = 0.0;
    const double fade = Exp(-1.0 / (decay * out.Rate()));
    double body = 1.0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / out.Rate();
        const double n = noise.Next();
        quick += fast * (n - quick);
        lazy += slow * (n - lazy);
        const double envelope = std::min(1.0, t / 0.002) * body;
        body *= fade;
        out.Add(at, level * envelope * (quick - lazy));
    }
}

}  // namespace

std::vector<float> MusicLoop::Synthesised(int sampleRate) {
    std::vector<float> loop(static_cast<std::size_t>(std::llround(kSeconds * sampleRate)), 0.0f);
    if (loop.empty()) {
        return loop;
    }
    LoopWriter out(loop, sampleRate);
    Noise noise(97);
    const double beat = 60.0 / kBeatsPerMinute;
    const double bar = beat * kBeatsPerBar;
    // Each bar's chord, low to high, and its bass note.
    constexpr std::array<std::array<int, 4>, kBars> kChords = {{
        {60, 64, 67, 71},  // C major seven
        {57, 60, 64, 67},  // A minor seven
        {53, 57, 60, 64},  // F major seven
        {55, 59, 62, 64},  // G six
    }};
    constexpr std::array<int, kBars> kBass = {48, 45, 41, 43};
    // The arpeggio's order through the chord on the eight half-beats of a bar.
    constexpr std::array<int, 8> kArpeggio = {0, 1, 2, 3, 2, 1, 2, 1};
    for (int b = 0; b < kBars; ++b) {
        const double barStart = b * bar;
        for (int note : kChords[b]) {
            Pad(out, barStart, bar, NoteHz(note), 0.05);
        }
        for (int half = 0; half < 2 * kBeatsPerBar; ++half) {
            const double at = barStart + half * 0.5 * beat;
            Pluck(out, at, 0.9, NoteHz(kChords[b][kArpeggio[half]] + 12), 0.06, 0.35);
            if (half % 2 == 1) {
                Brush(out, noise, at, 0.05, 0.02, 0.9, 0.35);  // a hat on the off-beat
            }
        }
        for (int beatInBar = 0; beatInBar < kBeatsPerBar; ++beatInBar) {
            const double at = barStart + beatInBar * beat;
            if (beatInBar % 2 == 0) {
                // The bass, with its octave so that small speakers carry it too.
                Pluck(out, at, 1.4, NoteHz(kBass[b]), 0.22, 0.5);
                Pluck(out, at, 1.0, NoteHz(kBass[b] + 12), 0.06, 0.3);
                Kick(out, at, 0.25);
            } else {
                Brush(out, noise, at, 0.12, 0.045, 0.5, 0.08);  // a soft snare brush
            }
        }
    }
    float loudest = 0.0f;
    for (float s : loop) {
        loudest = std::max(loudest, std::fabs(s));
    }
    if (loudest > 0.0f) {
        for (float& s : loop) {
            s /= loudest;
        }
    }
    return loop;
}

}  // namespace pinfall
