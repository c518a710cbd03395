/*
 * Reads assets from a folder, resolving links in both the folder and the asked path before
 * comparing them.
 */
#include "scene/FolderAssetStore.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pinfall {

FolderAssetStore::FolderAssetStore(std::filesystem::path folder) {
    std::error_code ec;
    folder_ = std::filesystem::weakly_canonical(folder, ec);
    // Falls back to the path as given when it cannot be resolved.
    if (ec) {
        folder_ = std::move(folder);
    }
}

std::optional<std::string> FolderAssetStore::Read(std::string_view relativePath) const {
    if (!PathProblem(relativePath).empty()) {
        return std::nullopt;
    }
    std::error_code ec;
    const std::filesystem::path file =
        std::filesystem::weakly_canonical(folder_ / std::filesystem::path(relativePath), ec);
    if (ec) {
        return std::nullopt;
    }
    // The resolved file must still lie under the folder (links may point anywhere).
    auto [folderEnd, fileIt] =
        std::mismatch(folder_.begin(), folder_.end(), file.begin(), file.end());
    // The comparison goes by whole path parts, so a sibling folder whose name merely begins like
    // this one does not match.
    if (folderEnd != folder_.end() || !std::filesystem::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace pinfall
