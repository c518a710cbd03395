#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pinfall {

Mixer::Mixer(const SoundBank& bank) {
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const auto& clip = bank.Clip(static_cast<SoundEffect>(i));
        clipSamples_[i] = clip.data();
        clipLengths_[i] = static_cast<std::uint32_t>(clip.size());
    }
}

std::array<float, 2> Mixer::Gains(float volume, float pan) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    pan = std::clamp(pan, -1.0f, 1.0f);
    const float angle = (pan + 1.0f) * 0.25f * std::numbers::pi_v<float>;
    return {volume * std::cos(angle), volume * std::sin(angle)};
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
    for (std::uint32_t i = 0; i < 2 * count; ++i) {
        out[i] = std::clamp(out[i] * master, -1.0f, 1.0f);
    }
    active_.store(active, std::memory_order_relaxed);
}

}  // namespace pinfall
