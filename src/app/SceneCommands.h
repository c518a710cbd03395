#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/SoundMap.h"
#include "platform/core/Scene.h"

namespace pinfall {

// The scene file the program ships with, inside the embedded assets.
inline constexpr const char* kEmbeddedAlleyPath = "scenes/alley.json";

// Loads the scene a run plays: the file at `scenePath`, or the embedded alley without one.
class Catalog;

// The program's component classes and scene rules: the engine's and the game's.
const Catalog& ProgramCatalog();

// Asset references in the scene resolve in `assetsFolder`, or in the embedded assets when
// it is empty. Returns the unstarted scene, or null with every problem (one a line) in
// `error`. With `levelHash`, it receives the hash of the scene file's bytes that names the
// level in a saved game (SaveGame::LevelHash).
std::unique_ptr<Scene> LoadSceneForRun(const std::optional<std::string>& scenePath,
                                       std::uint64_t seed, std::string& error,
                                       const std::optional<std::string>& assetsFolder = {},
                                       std::string* levelHash = nullptr);

// What each game event sounds like in a run of `scene`: the map in its assets (embedded or
// the assets folder). False with `error` naming the file, line and field when it is missing
// or malformed.
bool ReadSoundsForRun(const Scene& scene, SoundMap& sounds, std::string& error);

// `pinfall --check-scene FILE`: loads and checks the file without running it, prints "ok"
// to `out` or the problems to `err`, and returns the exit status (0 or 2).
int CheckSceneCommand(const std::string& path, std::FILE* out = stdout, std::FILE* err = stderr,
                      const std::optional<std::string>& assetsFolder = {});

// `--dump FILE`: writes the live scene in the scene-file format; false with `error` set
// when the file cannot be written.
bool WriteDump(const Scene& scene, const std::string& path, std::string& error);

}  // namespace pinfall
