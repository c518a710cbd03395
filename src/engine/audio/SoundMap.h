#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/AudioService.h"
#include "platform/core/GameEvents.h"

namespace pinfall {

class AssetStore;

// Which sound effect each kind of game event plays, how loud, and whether it is panned to
// where the event happened, and how soon it may sound again from the same place. Read from a
// small text file, so that what sounds is data: one event a line, `event effect volume
// placement [gap]`, placement `placed` or `centre`, gap the least seconds between two plays
// from one place (none if not given); `#` starts a comment and blank lines are skipped. A
// kind not listed is silent.
class SoundMap {
  public:
    // What one kind of event plays.
    struct Sound {
        SoundEffect effect;
        float volume = 1.0f;  // 0 to 1
        bool placed = true;   // panned to the event's place on the screen, else centred
        // Seconds after a play during which the same kind from the same place is silent.
        float gapSeconds = 0.0f;
    };

    // Reads `text`; `source` names it in errors. On the first fault returns false with
    // "source:line: field N (what): the fault" in `error`, and `map` is left as it was.
    static bool Parse(std::string_view text, std::string_view source, SoundMap& map,
                      std::string& error);

    // Where the game's own map lives among its assets.
    static constexpr std::string_view kAssetPath = "sounds/events.txt";
    // Reads the map at kAssetPath from `assets`, as Parse does; a missing file is an error.
    static bool Read(const AssetStore& assets, SoundMap& map, std::string& error);

    // What `kind` plays, or none.
    const std::optional<Sound>& For(GameEventKind kind) const {
        return sounds_[static_cast<std::size_t>(kind)];
    }
    // Makes `kind` play `sound`.
    void Set(GameEventKind kind, Sound sound) { sounds_[static_cast<std::size_t>(kind)] = sound; }

    // The longest line a map file may have, and the most lines, so that a wrong file given
    // by mistake is refused quickly.
    static constexpr std::size_t kMaxLineBytes = 200;
    static constexpr std::size_t kMaxLines = 1000;
    // The longest gap a map may ask for.
    static constexpr float kMaxGapSeconds = 600.0f;

  private:
    std::array<std::optional<Sound>, kGameEventKindCount> sounds_{};
};

}  // namespace pinfall
