#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pinfall {

// The game's sound effects, each made at start-up from short envelopes over tones and noise.
enum class SoundEffect {
    PickUp,       // an item lands on a carried stack
    RackClunk,    // a ball comes to rest in a lane's rack
    PinClatter,   // pins struck; louder the harder the frame's hits
    StrikeCheer,  // a lane's counter shows "STRIKE!"
    CashChing,    // the wallet goes up
    ZoneFanfare,  // a paid zone is bought and opens
    DoorSwing,    // a door leaf starts to swing
};

inline constexpr int kSoundEffectCount = 7;

// The effects' names, as the command line, the docs and the tests spell them.
inline constexpr std::array<std::string_view, kSoundEffectCount> kSoundEffectNames = {
    "pick-up",    "rack-clunk",   "pin-clatter", "strike-cheer",
    "cash-ching", "zone-fanfare", "door-swing"};

inline constexpr std::string_view SoundEffectName(SoundEffect effect) {
    return kSoundEffectNames[static_cast<int>(effect)];
}

// The effect of that name, or none.
inline constexpr std::optional<SoundEffect> FindSoundEffect(std::string_view name) {
    for (int i = 0; i < kSoundEffectCount; ++i) {
        if (kSoundEffectNames[i] == name) {
            return static_cast<SoundEffect>(i);
        }
    }
    return std::nullopt;
}

// Plays the game's sound effects. One thread (the game's) calls it; an implementation may
// mix on a thread of its own. Nothing it is told is saved.
class AudioService {
  public:
    virtual ~AudioService() = default;

    // Starts `effect` at `volume` (0 to 1, clamped) and stereo `pan` (-1 left, 0 centre,
    // +1 right, clamped). While muted or paused nothing starts: the sound is dropped, not
    // held back for later.
    virtual void Play(SoundEffect effect, float volume = 1.0f, float pan = 0.0f) = 0;

    // Scales every sound, 0 to 1 (clamped).
    virtual void SetMasterVolume(float volume) = 0;
    virtual float MasterVolume() const = 0;
    // Silences everything at once, sounds already playing included.
    virtual void SetMuted(bool muted) = 0;
    virtual bool IsMuted() const = 0;
    // Holds the sound while the game stands still (the window lost focus); sounds already
    // playing carry on from where they were when it resumes.
    virtual void SetPaused(bool paused) = 0;
    virtual bool IsPaused() const = 0;

    // Whether a sound started now would be heard.
    bool IsAudible() const { return !IsMuted() && !IsPaused() && MasterVolume() > 0.0f; }
};

}  // namespace pinfall
