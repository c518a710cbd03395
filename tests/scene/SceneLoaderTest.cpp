/*
 * Feeds JSON text to the scene loader and checks either the problems it reports or the scene it
 * builds. A refused file gives a null scene and a list of lines naming the place and the cause; an
 * accepted one gives a scene that is not yet started. The fixture holds the catalog and the
 * helpers that load text, join the problems and find objects by name. The tests move from
 * malformed files, order and limits to field values, template copies and scene rules.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/SceneRules.h"
#include "platform/ui/MeshRenderer.h"
#include "scene/SceneDocument.h"
#include "scene/SceneDump.h"
#include "scene/SceneLoader.h"
#include "scene/TestComponents.h"

namespace pinfall::test {
namespace {

using ::testing::HasSubstr;

// The test framework makes a new fixture for each test, so a test may replace the catalog without
// touching the others.
class SceneLoaderTest : public ::testing::Test {
  protected:
    // The options point at the fixture's catalog as it stands at the call. Rules are off by
    // default so that a test can use a fragment of a scene; the name "t.json" is what the expected
    // messages begin with.
    SceneLoadResult Load(const std::string& text, bool rules = false) const {
        SceneLoadOptions options;
        options.catalog = &catalog;
        options.checkSceneRules = rules;
        return SceneLoader::Load(text, "t.json", options);
    }
    // Joins all lines so that a check finds its message wherever it stands in the list, and a
    // failure prints the whole list.
    static std::string Problems(const SceneLoadResult& result) {
        std::string all;
        for (const auto& line : result.problems) {
            all += line + "\n";
        }
        return all;
    }
    // Searches templates as well as placed objects and returns the first match. Names need not be
    // unique in a scene, so a child that exists in both a template and its copy has to be reached
    // through its parent instead. Throwing on a miss ends the test with the name, where a null
    // would crash it.
    static Object& Named(const Scene& scene, const std::string& name) {
        for (const auto& o : scene.Objects()) {
            if (o->Name() == name) {
                return *o;
            }
        }
        throw std::runtime_error("no object " + name);
    }

    Catalog catalog = TestCatalog();
};

// One broken file each, with the line it must produce.
struct BadFile {
    const char* what;
    // A string rather than a literal pointer, because one case builds its text at run time.
    std::string text;
    // A part of the expected output, so a case may leave out the file name or the tail of a long
    // list.
    const char* message;
};

TEST_F(SceneLoaderTest, RefusesEachMalformedFileWithWhereAndWhat) {
    const std::vector<BadFile> cases = {
        {"syntax", "{\"objects\": [\n  {\"name\": \"a\",}\n]}",
         "t.json:2:16: malformed JSON: syntax error while parsing object key"},
        {"top level", "[1]", "t.json: (top level): expected an object"},
        {"unknown component", R"({"objects": [{"components": {"Nope": {}}}]})",
         "t.json: objects[0].components.Nope: unknown component class \"Nope\""},
        {"unknown field", R"({"objects": [{}, {"components": {"Probe": {"_nope": 1}}}]})",
         "t.json: objects[1].components.Probe._nope: unknown field of Probe; its fields are "
         "_flag, _count"},
        {"wrong type", R"({"objects": [{"components": {"Probe": {"_count": "3"}}}]})",
         "objects[0].components.Probe._count: expected an integer from 0 to 10, found the "
         "string \"3\""},
        {"int out of range", R"({"objects": [{"components": {"Probe": {"_count": 11}}}]})",
         "_count: expected an integer from 0 to 10, found the number 11"},
        {"negative", R"({"objects": [{"components": {"Probe": {"_speed": -2}}}]})",
         "Probe._speed: expected a number of at least 0.0001, found the number -2"},
        {"not finite", R"({"objects": [{"components": {"Probe": {"_speed": 1e999}}}]})",
         "malformed JSON: number overflow parsing '1e999'"},
        {"float range", R"({"objects": [{"components": {"Probe": {"_speed": 1e39}}}]})",
         "expected a finite"},
        {"vector length", R"({"objects": [{"position": [1, 2]}]})",
         "objects[0].position: expected [x, y, z], found an array of 2"},
        {"negative scale", R"({"objects": [{"scale": [1, -1, 1]}]})",
         "objects[0].scale[1]: expected a number from 0 to 1000"},
        {"layer", R"({"objects": [{"layer": 32}]})",
         "objects[0].layer: expected a physics layer from 0 to 31, found the number 32"},
        {"enum", R"({"objects": [{"components": {"Probe": {"_mode": "Asleep"}}}]})",
         "_mode: expected one of Idle, Busy, found the string \"Asleep\""},
        {"list", R"({"objects": [{"components": {"Probe": {"_weights": 1}}}]})",
         "_weights: expected a list (an array), found the number 1"},
        {"missing id", R"({"objects": [{"components": {"Probe": {"_target": "ghost"}}}]})",
         "objects[0].components.Probe._target: no object has the id \"ghost\""},
        {"missing id in a list",
         R"({"objects": [{"id": "a"}, {"components": {"Probe": {"_points": ["a", "b"]}}}]})",
         "Probe._points[1]: no object has the id \"b\""},
        {"wrong kind",
         R"({"objects": [{"id": "a", "components": {"Checked": {}}},
                          {"components": {"Probe": {"_partner": "a"}}}]})",
         "Probe._partner: expected the id of an object with a Probe component; \"a\" has Checked"},
        {"duplicate id", R"({"objects": [{"id": "a"}, {"children": [{"id": "a"}]}]})",
         "objects[1].children[0].id: duplicate id \"a\"; also used by objects[0]"},
        {"duplicate key", R"({"objects": [{"name": "a", "name": "b"}]})",
         "t.json: objects[0].name: duplicate key"},
        {"unknown key", R"({"objects": [{"nmae": "a"}]})", "objects[0].nmae: unknown key"},
        {"material", R"({"objects": [{"components": {"Probe": {"_material": "Gold"}}}]})",
         "_material: no material is named \"Gold\""},
        {"material colour", R"({"materials": [{"name": "m", "color": [2, 0, 0]}]})",
         "materials[0].color[0]: expected a number from 0 to 1"},
        {"copy of a placed object", R"({"objects": [{"id": "a"}, {"copy": "a"}]})",
         "objects[1].copy: expected the id of a template"},
        {"template cycle",
         R"({"templates": [{"id": "a", "children": [{"copy": "b"}]},
                            {"id": "b", "children": [{"copy": "a"}]}]})",
         "templates copy each other in a cycle: a \xE2\x86\x92 b \xE2\x86\x92 a"},
        {"component check", R"({"objects": [{"components": {"Checked": {"_ready": false}}}]})",
         "t.json: objects[0].components.Checked: this Checked is not ready"},
        {"visual", R"({"objects": [{"visual": {"shape": "cone"}}]})",
         "objects[0].visual.shape: expected one of box, sphere, cylinder, capsule, plane, pin"},
        {"visual twice", R"({"objects": [{"visual": {}, "components": {"MeshRenderer": {}}}]})",
         "objects[0].components.MeshRenderer: a second \"MeshRenderer\" on this object"},
        {"too deep", std::string(70, '[') + std::string(70, ']'), "nesting deeper than 64"},
        {"objects too deep",
         R"({"objects": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{"children": [{}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]}]})",
         "objects nest deeper than 29 levels"},
    };
    // Both the null scene and the message are checked, since a problem that still let a scene
    // through would be a warning and not a refusal. The trace names the case, as the loop goes on
    // after a failed expectation.
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        SceneLoadResult result = Load(c.text);
        EXPECT_EQ(result.scene, nullptr);
        EXPECT_THAT(Problems(result), HasSubstr(c.message));
    }
}

TEST_F(SceneLoaderTest, ReportsSeveralProblemsTogetherUpToALimit) {
    // The faults lie in different objects, so the second is reported only if reading goes on past
    // the first.
    SceneLoadResult two = Load(R"({"objects": [{"layer": -1}, {"scale": "big"}]})");
    ASSERT_EQ(two.problems.size(), 2u);
    EXPECT_THAT(two.problems[0], HasSubstr("objects[0].layer"));
    EXPECT_THAT(two.problems[1], HasSubstr("objects[1].scale"));

    std::string many = "{\"objects\": [";
    for (int i = 0; i < 30; ++i) {
        many += std::string(i ? "," : "") + "{\"layer\": 99}";
    }
    SceneLoadResult limited = Load(many + "]}");
    // Of the 30 faults 20 are listed and one closing line counts the other 10, which makes 21
    // entries.
    ASSERT_EQ(limited.problems.size(), 21u);
    EXPECT_EQ(limited.problems.back(), "\xE2\x80\xA6 and 10 more");
}

// Materials are read first, then the placed objects, then the templates, in whatever order
// the file has them: the problems come in that order and the objects are numbered so.
TEST_F(SceneLoaderTest, TheSectionsReadAlikeInAnyOrderInTheFile) {
    // Each section carries a fault, plus something that depends on another section: the objects
    // use material m and template t, and a child in the templates repeats the id of a placed
    // object. The good material m must still be found although its neighbour is broken, or a
    // further problem would appear.
    const std::vector<std::string> broken = {
        R"("extra": 1)",
        R"("materials": [{"name": "m", "color": [1, 0, 0]}, {"name": "bad", "color": [2, 0, 0]}])",
        R"("objects": [{"id": "a", "layer": 99},
                       {"components": {"Probe": {"_material": "m", "_target": "nobody"}}},
                       {"copy": "t"}])",
        R"("templates": [{"id": "t", "layer": 98, "children": [{"id": "a"}]}])",
    };
    // The missing target comes last although it lies in the objects, because an id can be declared
    // missing only once the templates have been read too. The copy of t adds no line of its own:
    // the bad layer of t is reported once, at the template.
    const std::vector<std::string> expected = {
        "t.json: extra: unknown key; the top level has materials, objects and templates",
        "t.json: materials[1].color[0]: expected a number from 0 to 1, found the number 2",
        "t.json: objects[0].layer: expected a physics layer from 0 to 31, found the number 99",
        "t.json: templates[0].layer: expected a physics layer from 0 to 31, found the number 98",
        "t.json: templates[0].children[0].id: duplicate id \"a\"; also used by objects[0]",
        "t.json: objects[1].components.Probe._target: no object has the id \"nobody\"",
    };
    // next_permutation stops after the highest order, so the indices must start sorted for the
    // loop to reach all 24 orders.
    std::vector<std::size_t> order = {0, 1, 2, 3};
    do {
        std::string text = "{";
        for (std::size_t k : order) {
            // A size of 1 means the text is still just the opening brace, so the first section
            // gets no comma before it.
            text += (text.size() > 1 ? ", " : "") + broken[k];
        }
        SCOPED_TRACE(text);
        SceneLoadResult result = Load(text + "}");
        EXPECT_EQ(result.scene, nullptr);
        // Compares the whole list, so a repeated, extra or misplaced problem fails as well as a
        // missing one.
        EXPECT_EQ(result.problems, expected);
        // A file that does not parse reports only that, not what was read before the fault.
        EXPECT_EQ(Load(text + ", ]").problems.size(), 1u);
    } while (std::next_permutation(order.begin(), order.end()));

    // The sound counterpart: the same links between sections, with nothing to report, so what the
    // order might change is the scene itself.
    const std::vector<std::string> sound = {
        R"("materials": [{"name": "m", "color": [1, 0, 0]}])",
        R"("objects": [{"id": "a", "name": "a"},
                       {"name": "b", "components": {"Probe": {"_material": "m", "_target": "a"}}},
                       {"copy": "t", "name": "c"}])",
        R"("templates": [{"id": "t", "name": "t", "children": [{"name": "tc"}]}])",
    };
    std::string first;
    // The loop above leaves `order` with four entries, so it is set anew for the three sections
    // here, which have 6 orders.
    order = {0, 1, 2};
    do {
        std::string text = "{";
        for (std::size_t k : order) {
            text += (text.size() > 1 ? ", " : "") + sound[k];
        }
        SCOPED_TRACE(text);
        SceneLoadResult result = Load(text + "}");
        ASSERT_NE(result.scene, nullptr) << Problems(result);
        const std::string dumped = DumpScene(*result.scene);
        // On the first pass `first` is empty and the dump is compared with itself; from then on
        // each dump is compared with the one before. Equal dumps mean the same objects, in the
        // same sequence, with the same references.
        EXPECT_EQ(dumped, first.empty() ? dumped : first);
        first = dumped;
    } while (std::next_permutation(order.begin(), order.end()));
}

// Enough ids that their index grows several times, each looked up from another object,
// and a repeated one still found as the first.
TEST_F(SceneLoaderTest, EveryIdOfALargeFileFindsItsObject) {
    constexpr int kCount = 500;
    std::string text = R"({"objects": [)";
    for (int i = 0; i < kCount; ++i) {
        // Since 7 and 500 share no factor, each object is the target of exactly one other, and
        // none targets itself. Object 0 points ahead to 3 and object 71 points back to 0, so ids
        // are looked up both before and after their object is read.
        const int target = (i * 7 + 3) % kCount;
        text +=
            std::string(i ? "," : "") + R"({"name": "n)" + std::to_string(i) +
            R"(", "id": "an id long enough to leave the string's own room )" + std::to_string(i) +
            R"(", "components": {"Probe": {"_target": "an id long enough to leave the string's own room )" +
            std::to_string(target) + R"("}}})";
    }
    // The closing brackets are added to a temporary, which leaves `text` open so that one more
    // object can be appended further down.
    SceneLoadResult result = Load(text + "]}");
    ASSERT_NE(result.scene, nullptr) << Problems(result);
    for (int i = 0; i < kCount; ++i) {
        const Probe* probe = Named(*result.scene, "n" + std::to_string(i)).GetComponent<Probe>();
        // Asserted, not expected, because the next line reads through the reference.
        ASSERT_NE(probe->_target.Get(), nullptr);
        EXPECT_EQ(probe->_target->Name(), "n" + std::to_string((i * 7 + 3) % kCount));
    }

    // The added object is the 501st, hence index 500. The message must name objects[321], which
    // shows the index still gives the first holder of the id after its growth.
    SceneLoadResult twice =
        Load(text + R"(, {"id": "an id long enough to leave the string's own room 321"}]})");
    EXPECT_THAT(Problems(twice), HasSubstr("objects[500].id: duplicate id \"an id long enough to "
                                           "leave the string's own room 321\"; also used by "
                                           "objects[321]"));
}

TEST_F(SceneLoaderTest, RefusesFilesBeyondTheSizeLimits) {
    // One byte over the limit and nothing but spaces: the message must be about size, not about
    // the missing JSON value.
    std::string big(SceneDocument::kMaxBytes + 1, ' ');
    EXPECT_THAT(Problems(Load(big)), HasSubstr("larger than 64 MiB are refused"));

    // One object is written here and kMaxObjects more in the loop, so the file is over the limit
    // by exactly one.
    std::string crowd = "{\"objects\": [{}";
    for (std::size_t i = 0; i < SceneDocument::kMaxObjects; ++i) {
        crowd += ",{}";
    }
    EXPECT_THAT(Problems(Load(crowd + "]}")), HasSubstr("more than 100000 objects"));

    // Copies can multiply a small file; the expanded count is what counts.
    std::string fan = R"({"templates": [{"id": "t0"})";
    // Each template holds 12 copies of the one before, so its size is 1 plus 12 times the previous
    // size: 1, 13, 157, 1885, 22621 and at last 271453 for t5. The file itself writes just 66
    // objects, far below 100000, so the check on written objects cannot be what refuses it.
    for (int level = 1; level < 6; ++level) {
        fan += ",{\"id\": \"t" + std::to_string(level) + "\", \"children\": [";
        for (int k = 0; k < 12; ++k) {
            fan += std::string(k ? "," : "") + "{\"copy\": \"t" + std::to_string(level - 1) + "\"}";
        }
        fan += "]}";
    }
    EXPECT_THAT(Problems(Load(fan + "]}")), HasSubstr("once template copies are made"));
}

// Gives Probe a value for each of its fields, different from the default, and leaves the Probe of
// the child almost bare to see the defaults. Object a refers to b before b appears in the text.
TEST_F(SceneLoaderTest, SetsEveryKindOfFieldAndKeepsDefaultsOfTheRest) {
    SceneLoadResult result = Load(R"({
      "materials": [{"name": "Gold", "color": [1, 0.8, 0]}],
      "objects": [
        {"name": "a", "id": "a", "tag": "Finish", "layer": 6, "position": [1, 2, 3],
         "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": {"Probe": {"_flag": true, "_count": 7, "_speed": 0.25, "_label": "hi",
             "_offset": [4, 5, 6], "_turn": [0, 180, 0], "_tint": [0.5, 0.5, 0.5, 0.5],
             "_mode": "Busy", "_target": "b", "_point": "b", "_partner": "b",
             "_material": "Gold", "_points": ["a", "b"], "_weights": [1, 2.5]}},
         "children": [{"name": "b", "id": "b", "active": false,
                       "components": {"Probe": {"enabled": false}}}]}
      ]})");
    ASSERT_NE(result.scene, nullptr) << Problems(result);
    const Scene& scene = *result.scene;
    Object& a = Named(scene, "a");
    Object& b = Named(scene, "b");
    EXPECT_EQ(a.Tag(), "Finish");
    EXPECT_EQ(a.Layer(), 6);
    EXPECT_EQ(a.GetTransform().LocalPosition(), (Vec3{1, 2, 3}));
    // Angles are written in degrees but kept as a quaternion, so they come back with a small
    // rounding error.
    EXPECT_NEAR(a.GetTransform().LocalRotation().Euler().y, 90.0f, 1e-3);
    EXPECT_EQ(a.GetTransform().LocalScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(b.GetTransform().Parent(), &a.GetTransform());
    EXPECT_FALSE(b.ActiveSelf());

    auto& p = *a.GetComponent<Probe>();
    EXPECT_TRUE(p._flag);
    EXPECT_EQ(p._count, 7);
    EXPECT_FLOAT_EQ(p._speed, 0.25f);
    EXPECT_EQ(p._label, "hi");
    EXPECT_EQ(p._offset, (Vec3{4, 5, 6}));
    EXPECT_NEAR(p._turn.Euler().y, 180.0f, 1e-3);
    EXPECT_EQ(p._tint, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(p._mode, Probe::Mode::Busy);
    // The same id "b" fills three kinds of field, and the type of the field decides what it points
    // to: the object, its transform or its Probe.
    EXPECT_EQ(p._target.Get(), &b);
    EXPECT_EQ(p._point.Get(), &b.GetTransform());
    EXPECT_EQ(p._partner.Get(), b.GetComponent<Probe>());
    ASSERT_NE(p._material, nullptr);
    // The file gives three colour components, so the fourth, 1, is what the loader fills in for a
    // missing alpha.
    EXPECT_EQ(p._material->color, (Color{1, 0.8f, 0, 1}));
    ASSERT_EQ(p._points.size(), 2u);
    EXPECT_EQ(p._points[0].Get(), &a.GetTransform());
    EXPECT_EQ(p._weights, (std::vector<float>{1.0f, 2.5f}));

    auto& q = *b.GetComponent<Probe>();
    EXPECT_FALSE(q.Enabled());
    // A fresh Probe supplies the expected values, so changing a default in the class needs no
    // change here.
    const Probe defaults;
    EXPECT_EQ(q._count, defaults._count);
    EXPECT_EQ(q._label, defaults._label);
    EXPECT_EQ(q._offset, defaults._offset);
    EXPECT_EQ(q._target.Get(), nullptr);
    // Loading leaves the scene unstarted; starting it is up to the caller, as the tests that make
    // copies at run time do.
    EXPECT_FALSE(scene.IsStarted());
}

// The order matters because a JSON object read into a sorted map would put Checked before Probe.
// The suffix "#2" keeps the two Probe keys distinct and is not part of the class, so the third
// component's type is plain Probe.
TEST_F(SceneLoaderTest, ComponentsAreMadeInTheOrderWritten) {
    SceneLoadResult result = Load(
        R"({"objects": [{"name": "a", "components": {"Probe": {}, "Checked": {}, "Probe#2": {}}}]})");
    ASSERT_NE(result.scene, nullptr) << Problems(result);
    const auto& components = Named(*result.scene, "a").Components();
    ASSERT_EQ(components.size(), 3u);
    EXPECT_EQ(components[0]->Type().name, "Probe");
    EXPECT_EQ(components[1]->Type().name, "Checked");
    EXPECT_EQ(components[2]->Type().name, "Probe");
}

// The short form "visual" yields an ordinary component that GetComponent finds. That is why a file
// with both a visual and a MeshRenderer on one object is refused in the table of bad files.
TEST_F(SceneLoaderTest, VisualIsAMeshRenderer) {
    SceneLoadResult result = Load(R"({"materials": [{"name": "Wood", "color": [0.6, 0.4, 0.2, 1]}],
      "objects": [{"name": "lane", "visual": {"shape": "box", "size": [1.6, 0.1, 20],
                                               "material": "Wood"}}]})");
    ASSERT_NE(result.scene, nullptr) << Problems(result);
    auto* renderer = Named(*result.scene, "lane").GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->Size(), (Vec3{1.6f, 0.1f, 20}));
    EXPECT_EQ(renderer->GetMaterial()->name, "Wood");
}

// Covers both ways to copy a template, by "copy" in the file and by Scene::Copy at run time. They
// must agree on references: one to an object inside the template moves to the copy's own child,
// and one to an object outside stays as it is.
TEST_F(SceneLoaderTest, TemplateCopiesAreStoredAndCopyLikeTheOriginal) {
    SceneLoadResult result = Load(R"({
      "objects": [{"name": "outside", "id": "outside"},
                  {"name": "lane 2", "copy": "lane", "position": [3, 0, 0],
                   "components": {"Probe": {"_count": 9}},
                   "children": [{"name": "extra"}]}],
      "templates": [{"name": "lane", "id": "lane", "position": [0, 0, 5],
                     "components": {"Probe": {"_label": "lane", "_point": "rack",
                                              "_target": "outside"}},
                     "children": [{"name": "rack", "id": "rack"}]}]})");
    ASSERT_NE(result.scene, nullptr) << Problems(result);
    Scene& scene = *result.scene;
    Object& tpl = Named(scene, "lane");
    EXPECT_TRUE(tpl.IsTemplate());

    // A copy in the file: the template's values under the copy's own.
    Object& placed = Named(scene, "lane 2");
    EXPECT_FALSE(placed.IsTemplate());
    EXPECT_EQ(placed.GetTransform().LocalPosition(), (Vec3{3, 0, 0}));
    auto& fileCopy = *placed.GetComponent<Probe>();
    // The copy's Probe entry is merged with the template's field by field: _count comes from the
    // copy and _label still from the template.
    EXPECT_EQ(fileCopy._count, 9);
    EXPECT_EQ(fileCopy._label, "lane");
    // Children written on a copy are added after those of the template and do not replace them, so
    // rack is child 0 and extra child 1.
    ASSERT_EQ(placed.GetTransform().ChildCount(), 2u);
    EXPECT_EQ(placed.GetTransform().Child(0).GetObject().Name(), "rack");
    EXPECT_EQ(placed.GetTransform().Child(1).GetObject().Name(), "extra");
    // The template's _point names rack, yet the copy must hold its own rack, or moving the
    // template's child would move the copy's point.
    EXPECT_EQ(fileCopy._point.Get(), &placed.GetTransform().Child(0));
    EXPECT_EQ(fileCopy._target.Get(), &Named(scene, "outside"));

    // A copy at run time carries the same loaded fields.
    scene.Start();
    Object& runCopy = scene.Copy(tpl);
    auto& copied = *runCopy.GetComponent<Probe>();
    const auto& original = *tpl.GetComponent<Probe>();
    EXPECT_EQ(copied._label, original._label);
    EXPECT_EQ(copied._count, original._count);
    EXPECT_EQ(copied._point.Get(), &runCopy.GetTransform().Child(0));
    EXPECT_EQ(copied._target.Get(), original._target.Get());
    // Unlike the copy in the file, this one was given no position, so it keeps the template's.
    EXPECT_EQ(runCopy.GetTransform().LocalPosition(), (Vec3{0, 0, 5}));
}

// Component references inside templates, on a copy's root, on its copied children and
// through a copy inside a template, each point into its own copy.
TEST_F(SceneLoaderTest, ComponentReferencesFollowEveryLevelOfCopies) {
    // Placed is a copy of outer, which itself contains a copy of inner, so references must be
    // redirected at two levels. The expected chain runs from placed to outerMate, on to innerCopy,
    // and from there to innerCopy's own child.
    SceneLoadResult result = Load(R"({
      "objects": [{"name": "placed", "copy": "outer"}],
      "templates": [
        {"name": "inner", "id": "inner", "components": {"Probe": {"_partner": "innerMate"}},
         "children": [{"name": "innerMate", "id": "innerMate", "components": {"Probe": {}}}]},
        {"name": "outer", "id": "outer", "components": {"Probe": {"_partner": "outerMate"}},
         "children": [{"name": "outerMate", "id": "outerMate",
                       "components": {"Probe": {"_partner": "innerCopy"}}},
                      {"name": "innerCopy", "id": "innerCopy", "copy": "inner"}]}]})");
    ASSERT_NE(result.scene, nullptr) << Problems(result);
    const Transform& placed = Named(*result.scene, "placed").GetTransform();
    ASSERT_EQ(placed.ChildCount(), 2u);
    const Transform& outerMate = placed.Child(0);
    const Transform& innerCopy = placed.Child(1);
    ASSERT_EQ(innerCopy.ChildCount(), 1u);
    // Works from transforms because the names inside the copies also occur in the templates, so a
    // search by name could return the wrong object.
    auto probe = [](const Transform& t) { return t.GetObject().GetComponent<Probe>(); };
    EXPECT_EQ(probe(placed)->_partner.Get(), probe(outerMate));
    EXPECT_EQ(probe(outerMate)->_partner.Get(), probe(innerCopy));
    // This reference was written inside inner, two copies away from placed; it must reach the
    // innermost child and not the one in either template.
    EXPECT_EQ(probe(innerCopy)->_partner.Get(), probe(innerCopy.Child(0)));
}

TEST_F(SceneLoaderTest, SceneRulesRefuseABuiltSceneThatBreaksThem) {
    // Only this test's rules.
    catalog = Catalog();
    catalog.Register(Probe::StaticType());
    catalog.Rules().Add("test probe", SceneRules::ExactlyOne<Probe>("Probe"));
    catalog.Rules().Add("test exit", SceneRules::TagWithChild("Finish"));
    // One object breaks both rules, having the tag but neither a child nor a Probe, and both
    // messages come from a single load, so the first broken rule does not hide the second.
    SceneLoadResult none = Load(R"({"objects": [{"tag": "Finish"}]})", true);
    EXPECT_THAT(Problems(none), HasSubstr("t.json: the scene needs exactly one active Probe, "
                                          "found 0"));
    EXPECT_THAT(Problems(none), HasSubstr("needs a child"));
    // The template also holds a Probe. The scene passes because the rule counts the placed one and
    // leaves templates out; counting both would give 2.
    SceneLoadResult fine = Load(
        R"({"objects": [{"tag": "Finish", "children": [{}], "components": {"Probe": {}}}],
            "templates": [{"components": {"Probe": {}}}]})",
        true);
    EXPECT_NE(fine.scene, nullptr) << Problems(fine);
}

TEST_F(SceneLoaderTest, LoadIntoRefusesAUsedScene) {
    Scene scene;
    scene.CreateObject("already here");
    std::vector<std::string> problems;
    // A used scene is a mistake of the caller, not of the file, so it comes as an exception and
    // not as a line in `problems`.
    EXPECT_THROW(SceneLoader::LoadInto(scene, "{}", "t.json", catalog, problems, false),
                 std::logic_error);
}

}  // namespace
}  // namespace pinfall::test
