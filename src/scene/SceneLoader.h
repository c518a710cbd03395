#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Scene.h"

namespace pinfall {

class Catalog;
struct SceneDocument;
class ProblemList;

// How a scene file becomes a Scene.
struct SceneLoadOptions {
    // The component classes and scene rules a file may use; required.
    const Catalog* catalog = nullptr;
    std::uint64_t seed = 1;
    // Installs the engine services and the AssetStore on the new scene before anything is
    // created in it (components' load-time checks may read assets).
    std::function<void(Scene&)> installServices;
    // Checks the singleton classes and the catalog's scene rules; small test scenes that are
    // not whole levels turn this off.
    bool checkSceneRules = true;
    // Problem lines reported before "… and N more".
    std::size_t problemLimit = 20;
};

// Options for a scene the game runs with the classes of `catalog`: on the new scene,
// installs the engine services and an AssetStore over `assetsFolder` (the assets compiled
// into the program when empty).
SceneLoadOptions EngineLoadOptions(const Catalog& catalog, std::uint64_t seed = 1,
                                   std::optional<std::string> assetsFolder = std::nullopt);

// A loaded, unstarted scene, or the reasons there is none.
struct SceneLoadResult {
    std::unique_ptr<Scene> scene;
    std::vector<std::string> problems;
};

// Reads scene files into scenes. Everything in the file is parsed and checked before the
// first object is made; the built scene is then checked again by each component's own
// load-time check and the SceneRules. A file with any problem gives no scene at all.
// The caller starts the scene (Scene::Start).
class SceneLoader {
  public:
    // Loads `text`; `fileName` names it in every problem line.
    static SceneLoadResult Load(std::string_view text, std::string_view fileName,
                                const SceneLoadOptions& options = {});
    // Reads the file at `path` (refusing one larger than 64 MiB before reading it) and loads it.
    static SceneLoadResult LoadFile(const std::string& path, const SceneLoadOptions& options = {});
    // Loads into `fresh`, a scene with no objects that has not started (a test world's
    // scene). On failure `fresh` may hold part of the file and must be discarded.
    static bool LoadInto(Scene& fresh, std::string_view text, std::string_view fileName,
                         const Catalog& catalog, std::vector<std::string>& problems,
                         bool checkSceneRules = true);

    // Builds a checked document into `fresh`, then runs the component and scene checks.
    static bool Build(Scene& fresh, const SceneDocument& document, std::string_view fileName,
                      const Catalog& catalog, ProblemList& problems, bool checkSceneRules);

    // Reads a whole regular file of at most `maxBytes` (see OutsideFile::Read); on failure
    // says why in `error`.
    static bool ReadFile(const std::string& path, std::size_t maxBytes, std::string& out,
                         std::string& error);
};

}  // namespace pinfall
