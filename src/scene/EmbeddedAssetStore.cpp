/*
 * Looks an asset up in the table compiled into the program, which begin and end pointers bound,
 * and returns a copy of its data.
 */
#include "scene/EmbeddedAssetStore.h"

#include <algorithm>

#include "scene/EmbeddedFiles.h"

namespace pinfall {

std::optional<std::string> EmbeddedAssetStore::Read(std::string_view relativePath) const {
    if (!PathProblem(relativePath).empty()) {
        return std::nullopt;
    }
    const EmbeddedFile* begin = EmbeddedFilesBegin();
    const EmbeddedFile* end = EmbeddedFilesEnd();
    // Binary search, which relies on the table being sorted by path.
    const EmbeddedFile* found = std::lower_bound(
        begin, end, relativePath,
        [](const EmbeddedFile& file, std::string_view path) { return file.path < path; });
    if (found == end || found->path != relativePath) {
        return std::nullopt;
    }
    return std::string(found->data);
}

}  // namespace pinfall
