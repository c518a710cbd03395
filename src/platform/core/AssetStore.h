#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/SceneService.h"

namespace pinfall {

// The game's data files (scenes, animation controllers), addressed by paths relative to
// the assets folder ("animation/player.json"). Paths that are absolute or climb out of the
// folder ("..") are refused. A scene service, so components reach it through their scene.
class AssetStore : public SceneService {
  public:
    // The file's contents, or nothing when it does not exist or the path is refused.
    virtual std::optional<std::string> Read(std::string_view relativePath) const = 0;
    // Why `relativePath` cannot name an asset, or empty when it can.
    static std::string PathProblem(std::string_view relativePath);
};

}  // namespace pinfall
