/*
 * Turns queued play and stop commands into blocks of interleaved stereo samples. Start and StopAll
 * only push commands; Mix pops them, has Apply update the voices, sums the busy voices and runs
 * the sum through the master gain and limiter. Voice positions and the limiter's reduction carry
 * over from one Mix to the next, so sounds and gain recovery continue across blocks.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/FloatMaths.h"

namespace pinfall {

// The per-frame factor shrinks the reduction to 1/e, about 37%, after kReleaseSeconds: at 48000 Hz
// that is 7200 frames. The floor of 1 keeps a zero sample rate from dividing by zero.
Mixer::Mixer(const SoundBank& bank)
    : release_(
          Exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(bank.SampleRate(), 1))))) {
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const auto& clip = bank.Clip(static_cast<SoundEffect>(i));
        clipSamples_[i] = clip.data();
        clipLengths_[i] = static_cast<std::uint32_t>(clip.size());
    }
}

std::array<float, 2> Mixer::Gains(float volume, float pan) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Maps pan to a quarter circle, so the squared gains add up to volume squared: pan -1 gives
    // angle 0, left only, and pan 0 gives about 0.707 of the volume on each side.
    const float angle = (pan + 1.0f) * 0.25f * std::numbers::pi_v<float>;
    return {volume * Cos(angle), volume * Sin(angle)};
}

bool Mixer::Start(SoundEffect effect, float volume, float pan) {
    const auto gains = Gains(volume, pan);
    Command command;
    command.kind = Command::Kind::Play;
    command.effect = static_cast<std::uint8_t>(effect);
    command.left = gains[0];
    command.right = gains[1];
    return commands_.Push(command);
}

bool Mixer::StopAll() {
    Command command;
    command.kind = Command::Kind::StopAll;
    return commands_.Push(command);
}

void Mixer::SetMasterGain(float gain) {
    master_.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed);
}

Mixer::Voice& Mixer::FreeOrOldestVoice() {
    Voice* best = &voices_[0];
    double bestProgress = -1.0;
    for (Voice& v : voices_) {
        if (v.samples == nullptr) {
            return v;
        }
        // Progress is the fraction played, not the samples left: a voice at 90% of a long clip
        // goes before one at 50% of a short clip. Apply never starts an empty clip, so the length
        // is not zero here.
        const double progress = static_cast<double>(v.position) / static_cast<double>(v.length);
        if (progress > bestProgress) {
            bestProgress = progress;
            best = &v;
        }
    }
    return *best;
}

void Mixer::Apply(const Command& command) {
    if (command.kind == Command::Kind::StopAll) {
        for (Voice& v : voices_) {
            v.samples = nullptr;
        }
        return;
    }
    const std::uint32_t length = clipLengths_[command.effect];
    // Returning before a voice is chosen keeps an empty clip from cutting off a playing sound.
    if (length == 0) {
        return;
    }
    Voice& v = FreeOrOldestVoice();
    v.samples = clipSamples_[command.effect];
    v.length = length;
    v.position = 0;
    v.left = command.left;
    v.right = command.right;
}

void Mixer::Mix(float* out, int frames) {
    Command command;
    // Commands apply in queue order before any mixing, so a Play queued after a StopAll still
    // sounds in this block.
    while (commands_.Pop(command)) {
        Apply(command);
    }
    const auto count = static_cast<std::uint32_t>(std::max(frames, 0));
    std::fill(out, out + 2 * static_cast<std::size_t>(count), 0.0f);
    int active = 0;
    for (Voice& v : voices_) {
        if (v.samples == nullptr) {
            continue;
        }
        // A busy voice has position below length, so the unsigned subtraction cannot wrap.
        const std::uint32_t n = std::min(count, v.length - v.position);
        const float* in = v.samples + v.position;
        for (std::uint32_t i = 0; i < n; ++i) {
            out[2 * i] += in[i] * v.left;
            out[2 * i + 1] += in[i] * v.right;
        }
        v.position += n;
        if (v.position >= v.length) {
            v.samples = nullptr;
        } else {
            ++active;
        }
    }
    const float master = master_.load(std::memory_order_relaxed);
    // The limiter keeps how far it has turned down, which shrinks by a factor per sample
    // frame: kept that way round, the float does not stall short of full gain.
    float reduction = reduction_;
    for (std::uint32_t i = 0; i < count; ++i) {
        const float left = out[2 * i] * master;
        const float right = out[2 * i + 1] * master;
        const float peak = std::max(std::fabs(left), std::fabs(right));
        // No look-ahead: the gain drops at the loud sample itself, then recovers smoothly.
        if (peak * (1.0f - reduction) > kCeiling) {
            // With a peak of 1.7 the reduction becomes 0.5, and the output lands on 0.85.
            reduction = 1.0f - kCeiling / peak;
        }
        const float gain = 1.0f - reduction;
        out[2 * i] = std::clamp(left * gain, -kCeiling, kCeiling);
        out[2 * i + 1] = std::clamp(right * gain, -kCeiling, kCeiling);
        // The last step home is taken at once, so a quiet mix is untouched again.
        reduction = reduction < 1e-5f ? 0.0f : reduction * release_;
    }
    reduction_ = reduction;
    limiterGain_.store(1.0f - reduction, std::memory_order_relaxed);
    active_.store(active, std::memory_order_relaxed);
}

}  // namespace pinfall
