/*
 * Loads, checks and dumps scenes for the program's commands. Loading from a file or from the
 * embedded assets ends in SceneLoader::Load, with options made from one shared catalog, and the
 * raw text is hashed on the way when the caller wants the level's name. Failures come back as
 * text, except in CheckSceneCommand, which prints them.
 */
#include "app/SceneCommands.h"

#include "app/Console.h"
#include "app/SaveGame.h"
#include "engine/core/OutsideFile.h"
#include "engine/core/TextEcho.h"
#include "game/GameSetup.h"
#include "platform/EngineSetup.h"
#include "platform/core/Catalog.h"
#include "scene/EmbeddedAssetStore.h"
#include "scene/SceneDocument.h"
#include "scene/SceneDump.h"
#include "scene/SceneLoader.h"

namespace pinfall {

namespace {
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Loads the scene file at `path`, read as an outside file (a regular file within the scene
// size limit, opened without blocking); `levelHash`, if given, gets the hash of its bytes.
SceneLoadResult LoadSceneFile(const std::string& path, const SceneLoadOptions& options,
                              std::string* levelHash = nullptr) {
    std::string text;
    std::string error;
    if (!OutsideFile::Read(path, SceneDocument::kMaxBytes, "a scene file", text, error)) {
        return {nullptr, {error}};
    }
    // Hashed before loading, so the name is set even when the scene is then refused; a file that
    // cannot be read leaves it untouched.
    if (levelHash != nullptr) {
        *levelHash = SaveGame::LevelHash(text);
    }
    return SceneLoader::Load(text, path, options);
}
}  // namespace

const Catalog& ProgramCatalog() {
    // Built once, on the first call, and kept until the program ends, so the reference handed out
    // stays valid.
    static const Catalog catalog = [] {
        Catalog c;
        RegisterEngineComponents(c);
        RegisterGameComponents(c);
        return c;
    }();
    return catalog;
}

std::unique_ptr<Scene> LoadSceneForRun(const std::optional<std::string>& scenePath,
                                       std::uint64_t seed, std::string& error,
                                       const std::optional<std::string>& assetsFolder,
                                       std::string* levelHash) {
    const SceneLoadOptions options = EngineLoadOptions(ProgramCatalog(), seed, assetsFolder);
    SceneLoadResult result;
    if (scenePath) {
        result = LoadSceneFile(*scenePath, options, levelHash);
    } else {
        std::optional<std::string> text = EmbeddedAssetStore().Read(kEmbeddedAlleyPath);
        if (!text) {
            error = std::string("the embedded assets have no ") + kEmbeddedAlleyPath + "\n";
            return nullptr;
        }
        // The hash depends on the bytes alone, so a scene file with the same bytes as the embedded
        // alley names the same level.
        if (levelHash != nullptr) {
            *levelHash = SaveGame::LevelHash(*text);
        }
        result = SceneLoader::Load(*text, kEmbeddedAlleyPath, options);
    }
    if (result.scene == nullptr) {
        error = JoinLines(result.problems);
    }
    // A member is not moved on return by itself, and a unique_ptr cannot be copied.
    return std::move(result.scene);
}

bool ReadSoundsForRun(const Scene& scene, SoundMap& sounds, std::string& error) {
    const AssetStore* assets = scene.FindService<AssetStore>();
    if (assets == nullptr) {
        error = "the scene has no assets to read its sounds from";
        return false;
    }
    return SoundMap::Read(*assets, sounds, error);
}

int CheckSceneCommand(const std::string& path, std::FILE* out, std::FILE* err,
                      const std::optional<std::string>& assetsFolder) {
    SceneLoadResult result =
        LoadSceneFile(path, EngineLoadOptions(ProgramCatalog(), 1, assetsFolder));
    if (result.scene == nullptr) {
        Console::Print(err, JoinLines(result.problems));
        return 2;
    }
    std::fputs("ok\n", out);
    return 0;
}

bool WriteDump(const Scene& scene, const std::string& path, std::string& error) {
    std::string text;
    // The whole text is made in memory first, so a scene that cannot be dumped leaves a file
    // already at `path` as it was.
    if (!SceneDump::TryWrite(scene, text, error)) {
        error = "no dump written to " + TextEcho::Escaped(path) + ": " + error;
        return false;
    }
    return OutsideFile::Write(path, text, error);
}

}  // namespace pinfall
