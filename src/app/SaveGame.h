#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "game/economy/SavedProgress.h"

namespace pinfall {

// A saved game as its bytes hold it: the level it belongs to, the save format's version,
// the player's progress and the player's settings. The bytes are a small JSON object
// (docs/window.md shows one).
struct SaveGame {
    // The save format this game writes; it reads this one and older ones.
    static constexpr int kVersion = 1;
    // A save is a few hundred bytes; a larger file is refused before it is read.
    static constexpr std::size_t kMaxBytes = 1024u * 1024u;

    // What the player has set: the effects' and the music's volume (0 to 100) and the
    // drawing quality (auto, high, medium or low). Kept with the progress for a settings
    // panel; a save without them reads as these defaults.
    struct Settings {
        int effectsVolume = 70;
        int musicVolume = 70;
        std::string quality = "auto";

        bool operator==(const Settings&) const = default;
    };

    std::string level;  // LevelHash of the scene file's bytes
    int version = kVersion;
    SavedProgress progress;
    Settings settings;

    // "fnv1a-64:" and 16 hex digits: the 64-bit FNV-1a hash of a scene file's bytes.
    static std::string LevelHash(std::string_view sceneBytes);

    // The save as bytes, at the current version, ending in a newline.
    std::string Write() const;
    // Reads a save's bytes into `out`. False, with `error` saying what is wrong and where
    // (without the file's name), for bytes that are empty, truncated, not JSON, of a newer
    // version, or hold a field of the wrong kind, a value out of its range or a key no save
    // has; `out` is then unchanged. It checks the form, not the level: ProgressKeeper
    // checks the progress against the level.
    static bool Read(std::string_view bytes, SaveGame& out, std::string& error);
};

}  // namespace pinfall
