#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/audio/SoundBank.h"
#include "engine/audio/SpscQueue.h"
#include "platform/audio/AudioService.h"

namespace pinfall {

// Mixes the playing sound effects and the looping music into stereo output. The game
// thread starts and stops sounds through a lock-free queue; the audio thread calls Mix,
// which neither locks nor allocates. A fixed number of voices: a sound started while all are
// busy replaces the voice nearest its end. An effect with variants plays one picked by the
// mixer's own random numbers, never the game's, so that a replay of the game is the same.
// The sum passes a limiter before it leaves: a sample that would go above kCeiling turns the
// whole output down at once just enough, and the level comes back over kReleaseSeconds, so
// that many loud sounds at once get quieter for a moment instead of clipping, while a mix
// that stays below the ceiling passes untouched.
class Mixer {
  public:
    static constexpr int kVoices = 16;
    // The loudest sample the mixer writes: -1.4 dBFS, clear of the -1 dBFS that a device's
    // own conversion may need as headroom.
    static constexpr float kCeiling = 0.85f;
    // Time for the limiter's gain to come back about two thirds of the way to full.
    static constexpr float kReleaseSeconds = 0.15f;

    // Plays from `bank`, which must outlive the mixer and not change while it plays.
    explicit Mixer(const SoundBank& bank);

    // Game thread. Queues `effect` at `volume` (0 to 1) and `pan` (-1 to 1); false when
    // the queue is full (the sound is dropped).
    bool Start(SoundEffect effect, float volume, float pan);
    // Game thread. Queues the end of every playing sound.
    bool StopAll();
    // Any thread. Scales the whole output, 0 to 1.
    void SetMasterGain(float gain);
    // Any thread. The music's level under the master gain, 0 (none) to 1 (the bank's music
    // as synthesised). The music plays from the start, and on, whatever its level.
    void SetMusicGain(float gain);
    // Any thread. Silences the whole output, music included, until unmuted.
    void SetMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }

    // Audio thread. Writes `frames` interleaved stereo frames (left, right) to `out`, each
    // sample within [-kCeiling, kCeiling] whatever plays.
    void Mix(float* out, int frames);
    // The limiter's gain after the last Mix: 1 while nothing was too loud.
    float LimiterGain() const { return limiterGain_.load(std::memory_order_relaxed); }
    // Voices busy after the last Mix.
    int ActiveVoices() const { return active_.load(std::memory_order_relaxed); }

    // The left and right gains of a sound at `volume` and `pan` (equal power).
    static std::array<float, 2> Gains(float volume, float pan);

  private:
    struct Command {
        enum class Kind : std::uint8_t { Play, StopAll };
        Kind kind = Kind::Play;
        std::uint8_t effect = 0;
        std::uint8_t variant = 0;
        float left = 0.0f;
        float right = 0.0f;
    };
    struct Voice {
        const float* samples = nullptr;  // null while free
        std::uint32_t length = 0;
        std::uint32_t position = 0;
        float left = 0.0f;
        float right = 0.0f;
    };

    void Apply(const Command& command);
    Voice& FreeOrOldestVoice();

    // The clips of each effect's variants, and how many variants it has.
    std::array<std::array<const float*, SoundBank::kMaxVariants>, kSoundEffectCount> clipSamples_{};
    std::array<std::array<std::uint32_t, SoundBank::kMaxVariants>, kSoundEffectCount>
        clipLengths_{};
    std::array<std::uint32_t, kSoundEffectCount> variants_{};
    // Game thread: the random state that picks variants.
    std::uint32_t variantPick_ = 0x9e3779b9u;
    SpscQueue<Command, 256> commands_;
    std::array<Voice, kVoices> voices_{};
    std::atomic<float> master_{1.0f};
    std::atomic<float> music_{0.0f};
    std::atomic<bool> muted_{false};
    // Audio thread: the music loop and where in it the next sample comes from.
    const float* musicSamples_ = nullptr;
    std::uint32_t musicLength_ = 0;
    std::uint32_t musicPosition_ = 0;
    std::atomic<int> active_{0};
    // Audio thread: how far the limiter has turned the output down (0 none), and the factor
    // that shrinks it each sample frame.
    float reduction_ = 0.0f;
    float release_ = 0.0f;
    std::atomic<float> limiterGain_{1.0f};
};

}  // namespace pinfall
