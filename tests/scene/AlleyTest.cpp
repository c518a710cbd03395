/*
 * Loads scenes through the loader and checks both outcomes. The embedded level must load, start
 * and hold the expected objects, and the text dumped from the running scene must load again.
 * Faulty input must come back as a list of problems that name the source and the place of the
 * fault.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Camera.h"
#include "scene/EmbeddedAssetStore.h"
#include "scene/SceneDump.h"
#include "scene/SceneLoader.h"
#include "support/Catalogs.h"

namespace pinfall::test {
namespace {

// One problem per line, so a failed load prints all its reasons and a single search covers the
// whole list.
std::string Join(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) {
        all += l + "\n";
    }
    return all;
}

TEST(AlleyTest, TheEmbeddedAlleyLoadsValidatesAndStarts) {
    const Catalog catalog = GameCatalog();  // the level is made of the game's components too
    std::optional<std::string> text = EmbeddedAssetStore().Read("scenes/alley.json");
    ASSERT_TRUE(text);
    SceneLoadResult loaded =
        SceneLoader::Load(*text, "scenes/alley.json", EngineLoadOptions(catalog, 1));
    // The problems are the only clue to a failed load, so they are printed; the scene is used
    // right below, hence the assert.
    ASSERT_NE(loaded.scene, nullptr) << Join(loaded.problems);
    Scene* scene = loaded.scene.get();
    scene->Start();
    EXPECT_NE(Camera::Main(*scene), nullptr);
    ASSERT_NE(scene->FindWithTag("Finish"), nullptr);
    EXPECT_EQ(scene->FindWithTag("Finish")->GetTransform().ChildCount(), 1u);
    int lanes = 0;
    for (const auto& o : scene->Objects()) {
        // Counts names of exactly six characters that begin with "Lane ": "Lane 1" counts, while
        // "Lane bed" has eight and doesn't.
        lanes += o->Name().size() == 6 && o->Name().rfind("Lane ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(lanes, 4);

    // Its dump is a scene file too.
    SceneLoadResult again =
        SceneLoader::Load(DumpScene(*scene), "dump.json", EngineLoadOptions(catalog, 1));
    // The dump is taken after the start, so the state of a started scene must also pass the load
    // checks.
    EXPECT_NE(again.scene, nullptr) << Join(again.problems);
}

TEST(AlleyTest, AFileOnDiskIsReadWithItsNameInEachProblem) {
    const Catalog catalog = EngineCatalog();
    SceneLoadResult broken = SceneLoader::LoadFile(
        std::string(PINFALL_FIXTURES_DIR) + "/broken_scene.json", EngineLoadOptions(catalog, 1));
    EXPECT_EQ(broken.scene, nullptr);
    // Both faults are listed, so the load goes on after the first; the indexing below needs the
    // two entries.
    ASSERT_EQ(broken.problems.size(), 2u);
    EXPECT_THAT(broken.problems[0], ::testing::HasSubstr("broken_scene.json: objects[0].layer"));
    EXPECT_THAT(broken.problems[1],
                ::testing::HasSubstr("objects[1].components.NoSuchComponent: unknown component"));
    SceneLoadResult noCanvas = SceneLoader::Load(R"({"objects": [{"components": {"Canvas": {}}}]})",
                                                 "c.json", EngineLoadOptions(catalog, 1));
    EXPECT_THAT(Join(noCanvas.problems),
                ::testing::HasSubstr("c.json: the scene needs exactly one active world canvas"));
    SceneLoadResult missing =
        SceneLoader::LoadFile("/nonexistent/scene.json", EngineLoadOptions(catalog, 1));
    // A file that can't be found is reported in the same list as faults in its content.
    EXPECT_THAT(Join(missing.problems), ::testing::HasSubstr("no such file"));
}

}  // namespace
}  // namespace pinfall::test
