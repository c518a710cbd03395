#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/AssetStore.h"

namespace pinfall::test {

// An asset store over files held in memory, for tests that need controllers.
class MemoryAssetStore : public AssetStore {
  public:
    void Put(std::string path, std::string text) { files_[std::move(path)] = std::move(text); }
    std::optional<std::string> Read(std::string_view relativePath) const override {
        auto it = files_.find(std::string(relativePath));
        if (it == files_.end()) {
            return std::nullopt;
        }
        return it->second;
    }

  private:
    std::map<std::string, std::string> files_;
};

}  // namespace pinfall::test
