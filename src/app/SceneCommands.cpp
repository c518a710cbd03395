#include "app/SceneCommands.h"

#include <fstream>

#include "game/GameSetup.h"
#include "platform/EngineSetup.h"
#include "platform/core/Catalog.h"
#include "scene/EmbeddedAssetStore.h"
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
}  // namespace

const Catalog& ProgramCatalog() {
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
                                       const std::optional<std::string>& assetsFolder) {
    const SceneLoadOptions options = EngineLoadOptions(ProgramCatalog(), seed, assetsFolder);
    SceneLoadResult result;
    if (scenePath) {
        result = SceneLoader::LoadFile(*scenePath, options);
    } else {
        std::optional<std::string> text = EmbeddedAssetStore().Read(kEmbeddedAlleyPath);
        if (!text) {
            error = std::string("the embedded assets have no ") + kEmbeddedAlleyPath + "\n";
            return nullptr;
        }
        result = SceneLoader::Load(*text, kEmbeddedAlleyPath, options);
    }
    if (result.scene == nullptr) {
        error = JoinLines(result.problems);
    }
    return std::move(result.scene);
}

int CheckSceneCommand(const std::string& path, std::FILE* out, std::FILE* err,
                      const std::optional<std::string>& assetsFolder) {
    SceneLoadResult result =
        SceneLoader::LoadFile(path, EngineLoadOptions(ProgramCatalog(), 1, assetsFolder));
    if (result.scene == nullptr) {
        std::fputs(JoinLines(result.problems).c_str(), err);
        return 2;
    }
    std::fputs("ok\n", out);
    return 0;
}

bool WriteDump(const Scene& scene, const std::string& path, std::string& error) {
    const std::string text = DumpScene(scene);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = path + ": cannot be written";
        return false;
    }
    file << text;
    file.close();
    if (!file) {
        error = path + ": writing failed";
        return false;
    }
    return true;
}

}  // namespace pinfall
