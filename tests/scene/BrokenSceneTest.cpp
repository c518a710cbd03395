// The shipped alley broken one way at a time, one row per kind of fault: every number a
// scene gives is checked against the range a level could mean, every reference against what
// it may point at, and the navigation against what the mesh can hold. Each broken level is
// refused at load, naming the field, the value and the range or the rule.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "scene/SceneLoader.h"
#include "support/Catalogs.h"

namespace pinfall::test {
namespace {

using Json = nlohmann::ordered_json;

// Reads the level from disk on each call, so a row can change its own copy. If the file can't be
// read, the parse throws and no row runs on an empty level.
Json ShippedAlley() {
    std::ifstream in(std::string(PINFALL_SOURCE_DIR) + "/assets/scenes/alley.json");
    return Json::parse(in);
}

// The object of the alley called `name`, placed or in a template, searched depth first.
Json* Named(Json& list, const std::string& name) {
    for (Json& object : list) {
        if (object.value("name", "") == name) {
            // Points into the caller's document, so writing through it changes the level itself.
            // Adding to the list that holds the object can make the pointer stale.
            return &object;
        }
        if (object.contains("children")) {
            // A child's match is passed straight up, so an object's whole subtree is searched
            // before its next sibling.
            if (Json* found = Named(object["children"], name)) {
                return found;
            }
        }
    }
    // Null means not found in this list, which lets the caller try another one.
    return nullptr;
}

// Placed objects are searched first, so a name used both there and in a template means the placed
// one.
Json& Object(Json& alley, const std::string& name) {
    Json* found = Named(alley["objects"], name);
    if (found == nullptr) {
        found = Named(alley["templates"], name);
    }
    if (found == nullptr) {
        // Throwing keeps a row from passing over a renamed object, or from writing its fault
        // somewhere it wouldn't count.
        throw std::runtime_error("the alley has no object named " + name);
    }
    return *found;
}

// The edit is applied to a fresh level, and each of the words must then turn up in the problems.
// The fault text only labels a failure.
struct Row {
    std::string fault;
    // Breaks the alley in one place.
    std::function<void(Json&)> breakIt;
    // What the one problem line must say (the field, the value, the range or the rule).
    std::vector<std::string> words;
};

// Sets `field` of `component` on the object called `object` (a key of the object itself
// when `component` is empty).
std::function<void(Json&)> Set(std::string object, std::string component, std::string field,
                               Json value) {
    // Captures copies, because the function is kept in a row and runs long after these arguments
    // are gone.
    return [=](Json& alley) {
        Json& o = Object(alley, object);
        if (component.empty()) {
            // Used for position and scale, which belong to the object and not to a component.
            o[field] = value;
        } else {
            // Indexing adds a missing key, so this replaces a field the level sets and adds one it
            // leaves at its default.
            o["components"][component][field] = value;
        }
    };
}

std::string Load(const Json& alley) {
    // Built on the first call and shared by all later ones, as it doesn't depend on the level.
    static const Catalog catalog = GameCatalog();
    SceneLoadResult result =
        SceneLoader::Load(alley.dump(), "alley.json", EngineLoadOptions(catalog, 1));
    std::string problems;
    for (const std::string& line : result.problems) {
        problems += line + "\n";
    }
    // Empty means the level loaded, even if problem lines came with it; the lines are returned
    // only when there is no scene.
    return result.scene == nullptr ? problems : "";
}

TEST(BrokenScene, EachKindOfFaultIsRefusedAtLoadWithWhereAndWhat) {
    // Some rows stay inside the range of a single number to reach a later rule. A floor of 900 by
    // 900 passes the limit of 1000 per side but needs 113 x 113 = 12769 tiles, more than 4096; an
    // obstacle of 1000 sits right on that limit and is still too large to carve.
    const std::vector<Row> rows = {
        // Navigation sizes and positions.
        {"a walkable surface of a million units",
         Set("Floor", "NavSurface", "size", {1e6, 0.1, 1e6}),
         {"NavSurface.size[0]: expected a number from 0 to 1000, found the number 1000000"}},
        {"a walkable surface placed at 1e7",
         Set("Floor", "", "position", {1e7, -0.05, 12}),
         {"position[0]: expected a number from -10000 to 10000, found the number 10000000"}},
        {"walkable ground over more tiles than the mesh holds",
         Set("Floor", "NavSurface", "size", {900, 0.1, 900}),
         {"NavSurface on 'Floor'", "113 x 113 navigation tiles",
          "the mesh holds at most 4096 tiles"}},
        {"an obstacle of 2147483647 units",
         Set("Lane bed", "NavObstacle", "size", {2147483647, 1, 18}),
         {"NavObstacle.size[0]: expected a number from 0 to 1000, found the number 2147483647"}},
        {"an obstacle too large to carve",
         Set("Lane bed", "NavObstacle", "size", {1000, 1, 1000}),
         {"NavObstacle on 'Lane bed'", "too large to carve", "at most 1024"}},
        {"a size no float holds",
         Set("Floor", "NavSurface", "size", {3e38, 0.1, 36}),
         {"NavSurface.size[0]: expected a number from 0 to 1000"}},
        // Numbers that overflow once the physics or the screen uses them.
        {"a mass of 3e38",
         Set("Pin 1", "Rigidbody", "mass", 3e38),
         {"Rigidbody.mass: expected a number from 0.0001 to 1000000, found the number 3e+38"}},
        {"an anchor of -3.4e38",
         Set("Cash panel", "RectTransform", "anchor", {-3.4e38, 1, 0}),
         {"RectTransform.anchor[0]: expected a number from -100 to 100"}},
        {"a speed of 1e30",
         Set("Player", "NavAgent", "speed", 1e30),
         {"NavAgent.speed: expected a number from 0 to 1000"}},
        {"a scale of 1e20",
         Set("Floor", "", "scale", {1e20, 1, 1}),
         {"scale[0]: expected a number from 0 to 1000"}},
        {"a colour channel of 2",
         Set("Cash label", "Text", "color", {2, 1, 1, 1}),
         {"Text.color[0]: expected a number from 0 to 1, found the number 2"}},
        {"a font size of 1e9",
         Set("Cash label", "Text", "fontSize", 1e9),
         {"Text.fontSize: expected a number from 0 to 10000"}},
        {"scales that multiply past any world a level could mean",
         [](Json& alley) {
             // The innermost object has a collider and a body, so the nested scales would reach
             // the physics.
             Json crate = Json::parse(R"({"name": "Crate", "components": {"BoxCollider": {},
                                          "Rigidbody": {"mass": 1}}})");
             // Wraps the crate from the inside out, so "Scaler 5" ends up outermost. Each position
             // and scale is at the edge of its own range and passes alone. The outermost lies at
             // 10000, within 100000, but its child lies at 10000 + 1000 * 10000 = 10010000, which
             // is why the problem names children[0].
             for (int level = 0; level < 6; ++level) {
                 crate = Json{{"name", "Scaler " + std::to_string(level)},
                              {"position", {10000, 0, 0}},
                              {"scale", {1000, 1000, 1000}},
                              {"children", Json::array({crate})}};
             }
             alley["objects"].push_back(crate);
         },
         {".children[0]: the object's world position lies beyond 100000 units"}},
        // Template fields.
        {"a shelf whose item template is the shelf itself",
         Set("Ball shelf", "BallContainer", "_itemTemplate", "ballShelf"),
         {"BallContainer on 'Ball shelf': _itemTemplate: 'Ball shelf' is a placed object",
          "it must be a stored template"}},
        {"a shelf whose item template is the player",
         Set("Ball shelf", "BallContainer", "_itemTemplate", "player"),
         {"_itemTemplate: 'Player' is a placed object"}},
        {"a template that would copy its own copier",
         [](Json& alley) {
             // The template names itself as the item to copy, so each copy would bring along
             // another copier. Its points field refers to a child of its own, which keeps that
             // field in order and leaves the loop as the fault.
             alley["templates"].push_back(Json::parse(R"({
               "name": "Crate loop", "id": "crateLoop",
               "components": {"BoxCollider": {},
                              "BoxContainer": {"_itemTemplate": "crateLoop", "_box": "crateLoop",
                                               "_points": "crateLoopPoints"}},
               "children": [{"name": "Crate loop points", "id": "crateLoopPoints"}]})"));
         },
         {"BoxContainer on 'Crate loop': _itemTemplate: 'Crate loop' contains the object whose "
          "field this is"}},
        {"a spawner whose customer template is the player",
         Set("Spawn point", "CustomerController", "_botTemplates", {"player"}),
         {"_botTemplates: 'Player' is a placed object"}},
        {"a till whose cash pile template is where the piles lie",
         Set("Cashier", "CashierPeople", "_cashTemplate", "cashPlace"),
         {"CashierPeople on 'Cashier': _cashTemplate:", "is a placed object"}},
        // Indicator and icon fields.
        {"a help arrow that is the player's own object",
         Set("Player", "Player", "_helpArrow", "player"),
         {"Player on 'Player': _helpArrow: 'Player' is the field's own object",
          "it must be an object other than the field's object"}},
        {"a full-hands indicator that is the screen canvas",
         [](Json& alley) {
             // Fields refer to objects by id and not by name, so the canvas gets a known id before
             // the player's field can point at it.
             Object(alley, "Screen canvas")["id"] = "screenCanvas";
             Object(alley, "Player")["components"]["Player"]["_maxCount"] = "screenCanvas";
         },
         {"_maxCount: 'Screen canvas' is a canvas"}},
        {"a help arrow that is the camera",
         [](Json& alley) {
             Object(alley, "Main camera")["id"] = "mainCamera";
             // This arrow is another object than the player, so it passes the rule of the row on
             // the player's own object and is refused for being a camera.
             Object(alley, "Player")["components"]["Player"]["_helpArrow"] = "mainCamera";
         },
         {"_helpArrow: 'Main camera' is a camera"}},
    };
    for (const Row& row : rows) {
        // A new copy for each row keeps the faults apart; with a shared one, later rows would also
        // report the earlier faults.
        Json alley = ShippedAlley();
        row.breakIt(alley);
        const std::string problems = Load(alley);
        // Doesn't stop the loop, so one run shows all the rows that fail.
        EXPECT_FALSE(problems.empty()) << row.fault << ": the broken alley loaded";
        for (const std::string& word : row.words) {
            // Each piece is searched for by itself, so the wording between the pieces, and their
            // order, may change.
            EXPECT_THAT(problems, ::testing::HasSubstr(word)) << row.fault;
        }
    }
    // The control for all the rows: if the unbroken level were refused too, a refusal above would
    // say little about the row's own fault.
    EXPECT_EQ(Load(ShippedAlley()), "") << "the shipped alley itself loads";
}

}  // namespace
}  // namespace pinfall::test
