/*
 * Checks how asset paths are judged and how two stores answer them. The path rule is tested alone
 * first, then a store of embedded files and one over a folder are read with good and bad paths. A
 * read gives the content, or an empty optional when the path is refused or has no file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scene/EmbeddedAssetStore.h"
#include "scene/FolderAssetStore.h"

namespace pinfall::test {
namespace {

TEST(AssetStoreTest, PathProblemRefusesPathsOutsideTheAssetsFolder) {
    // True marks a path that is fine. The last path is built with its length of 3, since the
    // literal alone would end at the zero byte and become plain "a".
    const std::vector<std::pair<std::string, bool>> cases = {
        {"animation/player.json", true},
        {"scenes/alley.json", true},
        {"", false},
        {"/etc/passwd", false},
        {"../secret.json", false},
        {"animation/../../x", false},
        {"animation\\player.json", false},
        {"C:/x.json", false},
        {"animation//player.json", false},
        {"./x.json", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& [path, fine] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(AssetStore::PathProblem(path).empty(), fine) << AssetStore::PathProblem(path);
    }
}

TEST(AssetStoreTest, EmbeddedStoreHoldsTheShippedFiles) {
    EmbeddedAssetStore store;
    // Binary mode keeps line ends as they are, so the comparison is byte for byte.
    std::ifstream disk(std::string(PINFALL_SOURCE_DIR) + "/assets/scenes/alley.json",
                       std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(disk)), {});
    EXPECT_EQ(store.Read("scenes/alley.json").value_or(""), expected);
    EXPECT_FALSE(store.Read("scenes/none.json"));
    EXPECT_FALSE(store.Read("../assets/scenes/alley.json"));
}

TEST(AssetStoreTest, FolderStoreReadsInsideItsFolderOnly) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "pinfall_asset_store_test";
    // A run that broke off may have left this folder behind, and creating the link again would
    // then throw.
    fs::remove_all(root);
    fs::create_directories(root / "assets" / "animation");
    std::ofstream(root / "assets" / "animation" / "a.json") << "inside";
    std::ofstream(root / "outside.json") << "outside";
    // The link's own path passes the path rule; only its target lies outside, so the store has to
    // look at where it leads.
    fs::create_symlink(root / "outside.json", root / "assets" / "animation" / "link.json");

    FolderAssetStore store(root / "assets");
    EXPECT_EQ(store.Read("animation/a.json").value_or(""), "inside");
    EXPECT_FALSE(store.Read("../outside.json"));
    EXPECT_FALSE(store.Read("animation/link.json"));
    // A folder is there under this name, but it isn't a file to read.
    EXPECT_FALSE(store.Read("animation"));
    fs::remove_all(root);
}

}  // namespace
}  // namespace pinfall::test
