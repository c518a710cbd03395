/*
 * Loads scenes from JSON text, dumps them and loads the dump again, so that the loader itself
 * judges whether a dump is valid. Two tests go through the local Load helper and read Probe fields
 * back from the dumped JSON; the last uses engine classes and the text PinField makes, at the
 * limit on objects. References in a dump are compared with the id the same dump gives the object
 * they point to, so no check depends on how ids are chosen.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Scene.h"
#include "scene/SceneDocument.h"
#include "scene/SceneDump.h"
#include "scene/SceneLoader.h"
#include "scene/TestComponents.h"
#include "support/Catalogs.h"

namespace pinfall::test {
namespace {

// The options keep a pointer to the catalog, so it is static and outlives each call. Scene rules
// are off because these few objects are not a complete level.
SceneLoadResult Load(const std::string& text) {
    static const Catalog catalog = TestCatalog();
    SceneLoadOptions options;
    options.catalog = &catalog;
    options.checkSceneRules = false;
    return SceneLoader::Load(text, "dump.json", options);
}

TEST(SceneDumpTest, ADumpLoadsAgainIntoTheSameScene) {
    SceneLoadResult first = Load(R"({
      "materials": [{"name": "Gold", "color": [1, 0.8, 0, 1]}],
      "objects": [
        {"name": "a", "tag": "T", "layer": 3, "position": [1, 2, 3], "rotation": [10, 20, 30],
         "components": {"Probe": {"_flag": true, "_speed": 0.0001, "_label": "x", "_mode": "Busy",
                                  "_partner": "b", "_material": "Gold", "_points": ["b"],
                                  "_weights": [0.1]},
                        "Probe#2": {"enabled": false}},
         "children": [{"name": "b", "id": "b", "active": false, "components": {"Probe": {}}}]}],
      "templates": [{"name": "ball", "components": {"Probe": {"_target": "ballChild"}},
                     "children": [{"name": "c", "id": "ballChild"}]}]})");
    ASSERT_NE(first.scene, nullptr) << first.problems.front();
    // The first scene is dumped after its start and the second without one, so equal dumps also
    // show that starting these components changes nothing that is written.
    first.scene->Start();
    const std::string dumped = DumpScene(*first.scene);

    SceneLoadResult second = Load(dumped);
    ASSERT_NE(second.scene, nullptr) << second.problems.front() << "\n" << dumped;
    // Dump is compared with dump, not with the input, since the input leaves out ids and defaults
    // that a dump may spell out.
    EXPECT_EQ(DumpScene(*second.scene), dumped);

    // Values a run inspects are in the file under the scene-format names.
    auto json = nlohmann::json::parse(dumped);
    const auto& a = json["objects"][0];
    EXPECT_EQ(a["layer"], 3);
    // At its lower limit, which the float it is kept in lies just under.
    EXPECT_EQ(a["components"]["Probe"]["_speed"], 0.0001);
    EXPECT_EQ(a["components"]["Probe"]["_mode"], "Busy");
    EXPECT_EQ(a["components"]["Probe#2"]["enabled"], false);
    EXPECT_EQ(a["children"][0]["active"], false);
    EXPECT_EQ(a["components"]["Probe"]["_partner"], a["children"][0]["id"]);
    EXPECT_EQ(json["templates"][0]["name"], "ball");
}

TEST(SceneDumpTest, WritesStateChangedDuringARun) {
    SceneLoadResult loaded = Load(R"({"objects": [{"name": "a", "components": {"Probe": {}}}],
                                     "templates": [{"name": "t", "components": {"Probe": {}}}]})");
    ASSERT_NE(loaded.scene, nullptr);
    Scene& scene = *loaded.scene;
    scene.Start();
    // The template is the last root of the loaded scene, so back() picks it; the copy made from it
    // is a placed object and appears in the dump as objects[1].
    Object& copy = scene.Copy(*scene.Roots().back());
    copy.GetComponent<Probe>()->_count = 8;
    copy.GetTransform().SetLocalPosition({5, 0, 0});
    // The copy never had an id in a file, so the dump has to give it one before this reference can
    // be written.
    scene.Roots().front()->GetComponent<Probe>()->_target = &copy;

    auto json = nlohmann::json::parse(DumpScene(scene));
    ASSERT_EQ(json["objects"].size(), 2u);
    const auto& dumpedCopy = json["objects"][1];
    EXPECT_EQ(dumpedCopy["components"]["Probe"]["_count"], 8);
    EXPECT_EQ(dumpedCopy["position"][0], 5.0);
    EXPECT_EQ(json["objects"][0]["components"]["Probe"]["_target"], dumpedCopy["id"]);
}

}  // namespace
}  // namespace pinfall::test

namespace pinfall::test {
namespace {

// Copies of a template with a visual, a collider and a body: `copies` of them.
std::string PinField(std::size_t copies) {
    std::string text = R"({"materials": [{"name": "Pin", "color": [1, 1, 1, 1]}],
      "templates": [{"name": "Pin", "id": "pin", "position": [1.5, 0.2, 24.26], "layer": 3,
        "visual": {"shape": "pin", "size": [0.12, 0.4, 0.12], "material": "Pin"},
        "components": {"CylinderCollider": {"radius": 0.06, "height": 0.4},
                       "Rigidbody": {"mass": 1.5, "drag": 0.1}}}],
      "objects": [)";
    for (std::size_t i = 0; i < copies; ++i) {
        // Rows of 300 along x, one unit apart, keep each copy in a place of its own: copy 301
        // stands at x 1.25 and z 1.75.
        text += (i == 0 ? "" : ",") + std::string(R"({"name": "Pin )") + std::to_string(i) +
                R"(", "copy": "pin", "position": [)" + std::to_string(i % 300) + ".25, 0.2, " +
                std::to_string(i / 300) + ".75]}";
    }
    return text + "]}";
}

// A dump always loads again: even the largest scene the limits allow dumps inside the
// loader's own limit (and a dump that could not would be refused, never written).
TEST(SceneDumpTest, TheLargestSceneTheLimitsAllowDumpsAndLoadsAgain) {
    static const Catalog catalog = EngineCatalog();
    SceneLoadOptions options = EngineLoadOptions(catalog, 1);
    options.checkSceneRules = false;
    // As many objects as a scene file may hold (the template is one).
    for (std::size_t copies : {std::size_t{60000}, SceneDocument::kMaxObjects - 1}) {
        SceneLoadResult loaded = SceneLoader::Load(PinField(copies), "pins.json", options);
        ASSERT_NE(loaded.scene, nullptr) << loaded.problems.front();
        std::string dumped;
        std::string error;
        // TryWrite reports failure through its result and `error`, so a refused dump names the
        // number of copies that caused it.
        ASSERT_TRUE(SceneDump::TryWrite(*loaded.scene, dumped, error)) << copies << ": " << error;
        EXPECT_LE(dumped.size(), SceneDocument::kMaxBytes);
        SceneLoadResult again = SceneLoader::Load(dumped, "dump.json", options);
        ASSERT_NE(again.scene, nullptr) << again.problems.front();
        // The count shows that no object was lost or added on the way; field values are left to
        // the smaller tests above.
        EXPECT_EQ(again.scene->ObjectCount(), loaded.scene->ObjectCount());
    }
}

}  // namespace
}  // namespace pinfall::test
