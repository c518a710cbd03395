#pragma once

#include "platform/core/AssetStore.h"

namespace pinfall {

// The assets compiled into the program: what a plain `pinfall` reads, needing no files.
class EmbeddedAssetStore : public AssetStore {
  public:
    std::optional<std::string> Read(std::string_view relativePath) const override;
};

}  // namespace pinfall
