#pragma once

#include <filesystem>

#include "platform/core/AssetStore.h"

namespace pinfall {

// The assets of a folder on disk (a designer's working copy of assets/). Paths resolve
// inside the folder only: besides the refused path forms, a file reached through a link
// that leads out of the folder is not read.
class FolderAssetStore : public AssetStore {
  public:
    explicit FolderAssetStore(std::filesystem::path folder);
    std::optional<std::string> Read(std::string_view relativePath) const override;

  private:
    std::filesystem::path folder_;  // canonical
};

}  // namespace pinfall
