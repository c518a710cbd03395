// The rules for asset paths shared by every AssetStore.
#include "platform/core/AssetStore.h"

namespace pinfall {

// Gives back the first problem found as words for a message, or an empty string when the path is
// acceptable.
std::string AssetStore::PathProblem(std::string_view relativePath) {
    if (relativePath.empty()) {
        return "an empty asset path";
    }
    if (relativePath.find('\0') != std::string_view::npos) {
        return "an asset path with a NUL character";
    }
    if (relativePath.find('\\') != std::string_view::npos) {
        return "an asset path with '\\'; separate folders with '/'";
    }
    // A colon in second place catches drive paths such as "C:/a", which do not begin with a slash.
    if (relativePath.front() == '/' || (relativePath.size() >= 2 && relativePath[1] == ':')) {
        return "an absolute path; asset paths are relative to the assets folder";
    }
    std::size_t start = 0;
    // The `<=` allows one more turn after a trailing slash: for "a/" the second turn starts at 2,
    // the path's size, finds an empty part and rejects the path.
    while (start <= relativePath.size()) {
        std::size_t end = relativePath.find('/', start);
        if (end == std::string_view::npos) {
            end = relativePath.size();
        }
        std::string_view part = relativePath.substr(start, end - start);
        if (part == "..") {
            return "a path that climbs out of the assets folder (\"..\")";
        }
        if (part.empty() || part == ".") {
            return "an asset path with an empty or \".\" part";
        }
        start = end + 1;
    }
    return "";
}

}  // namespace pinfall
