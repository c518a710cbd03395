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

// Loads the alley broken by each row in turn: each must be refused with the row's words, and
// the alley itself must still load.
void ExpectEachRefused(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        Json alley = ShippedAlley();
        row.breakIt(alley);
        const std::string problems = Load(alley);
        EXPECT_FALSE(problems.empty()) << row.fault << ": the broken alley loaded";
        for (const std::string& word : row.words) {
            EXPECT_THAT(problems, ::testing::HasSubstr(word)) << row.fault;
        }
    }
    EXPECT_EQ(Load(ShippedAlley()), "") << "the shipped alley itself loads";
}

TEST(BrokenScene, EachKindOfFaultIsRefusedAtLoadWithWhereAndWhat) {
    const std::string gameWritten =
        "is run-time state the game writes as it plays; only a component marked \"started\": "
        "true (as a dump writes it) may set it";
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
             Json crate = Json::parse(R"({"name": "Crate", "components": {"BoxCollider": {},
                                          "Rigidbody": {"mass": 1}}})");
             for (int level = 0; level < 6; ++level) {
                 crate = Json{{"name", "Scaler " + std::to_string(level)},
                              {"position", {10000, 0, 0}},
                              {"scale", {1000, 1000, 1000}},
                              {"children", Json::array({crate})}};
             }
             alley["objects"].push_back(crate);
         },
         {".children[0]: the object's world position lies beyond 100000 units"}},
        // Amounts of money past what the float wallet holds to the unit, and amounts that
        // would flood the level with objects.
        {"a wallet of 1e9",
         Set("Player", "Player", "_cash", 1e9),
         {"Player._cash: expected a number from 0 to 16777216 (the most a wallet holds to the "
          "unit), found the number 1000000000"}},
        {"a zone priced 1e9",
         Set("Zone lane 2", "UnlockZone", "_cost", 1e9),
         {"UnlockZone._cost: expected a number from 0 to 16777216 (the most a wallet holds"}},
        {"a till whose piles are worth 1e-6",
         Set("Cashier", "CashierPeople", "_moneyInStack", 1e-6),
         {"CashierPeople._moneyInStack: expected a number from 1 to 16777216",
          "a pile below 1 cuts a payment into a flood of piles"}},
        {"a hire point that hires a thousand helpers",
         Set("Ball helper hire point", "SpawnHelper", "_limit", 1000),
         {"SpawnHelper._limit: expected an integer from 0 to 20", "a crowd slows the game"}},
        {"a hire point whose helpers are free",
         Set("Ball helper hire point", "SpawnHelper", "_cost", 0),
         {"SpawnHelper on 'Ball helper hire point': _cost must be more than 0",
          "a free helper would be hired at every tick"}},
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
             Object(alley, "Screen canvas")["id"] = "screenCanvas";
             Object(alley, "Player")["components"]["Player"]["_maxCount"] = "screenCanvas";
         },
         {"_maxCount: 'Screen canvas' is a canvas"}},
        {"a help arrow that is the camera",
         [](Json& alley) {
             Object(alley, "Main camera")["id"] = "mainCamera";
             Object(alley, "Player")["components"]["Player"]["_helpArrow"] = "mainCamera";
         },
         {"_helpArrow: 'Main camera' is a camera"}},
        // Run-time state only the running game writes, which a dump carries with its
        // component marked "started".
        {"a level that lists customers for the spawner",
         Set("Spawn point", "CustomerController", "_bots", {"customerA"}),
         {"CustomerController._bots: " + gameWritten}},
        {"a lane whose queue the level fills",
         Set("Lane 1", "Track", "_orderCustomers", {"player"}),
         {"Track._orderCustomers: " + gameWritten}},
        {"a till with a pile waiting in the level",
         Set("Cafe till", "Cashier", "_pileWorths", {10}),
         {"Cashier._pileWorths: " + gameWritten}},
        {"a player that starts with an item in hand",
         Set("Player", "Player", "_carried", {"ballShelf"}),
         {"Player._carried: " + gameWritten}},
    };
    ExpectEachRefused(rows);
}

// Objects the game destroys, hides or moves at run time (a zone's paying area and icon, what
// it sells, a new area's obstacle, the full-hands sign) that something else still needs.
// Each of these levels checked ok before these rules, and in play crashed, lost the player
// or left another component pointing at nothing; now each is refused, naming the field and
// what it clashes with.
TEST(BrokenScene, ObjectsTheGameRemovesAtRunTimeAreNeededNowhereElse) {
    const std::string obstacle = "objects[16].components.NewZone._obstacle: the game destroys ";
    const std::string template_ = "is a stored template or part of one";
    const std::vector<Row> rows = {
        {"a new area's obstacle that is the ball template",
         Set("Cafe", "NewZone", "_obstacle", "ballTemplate"),
         {obstacle + "'Ball' at run time", template_}},
        {"a new area's obstacle that is a customer template",
         Set("Cafe", "NewZone", "_obstacle", "customerA"),
         {obstacle + "'Customer' at run time", template_}},
        {"a new area's obstacle that is the cash pile template",
         Set("Cafe", "NewZone", "_obstacle", "cashPileTemplate"),
         {obstacle + "'Cash pile' at run time", template_}},
        {"a full-hands indicator that is a customer template",
         Set("Player", "Player", "_maxCount", "customerA"),
         {"Player._maxCount: the game hides 'Customer' at run time", template_}},
        {"a paying area that is the lane's rack box",
         Set("Zone lane 2", "UnlockZone", "_collider", "laneRackBox"),
         {"UnlockZone._collider: the game destroys 'Rack box' at run time", template_}},
        {"a paying area that is the lane's reset box",
         Set("Zone lane 2", "UnlockZone", "_collider", "laneResetBox"),
         {"UnlockZone._collider: the game destroys 'Reset box' at run time", template_}},
        {"a new area's obstacle that is the lane's bowling spot",
         Set("Cafe", "NewZone", "_obstacle", "laneSpot"),
         {obstacle + "'Bowling spot' at run time", template_}},
        {"a new area's obstacle that is a customer template's skins",
         Set("Cafe", "NewZone", "_obstacle", "customerBodies"),
         {obstacle + "'Bodies' at run time", template_}},
        {"a full-hands indicator that is the main door",
         Set("Player", "Player", "_maxCount", "mainDoor"),
         {"Player._maxCount: the game hides 'Main door' at run time",
          "the game keeps it for the whole run", "is a Door"}},
        {"a zone that sells the player",
         Set("Zone lane 2", "UnlockZone", "_buyObject", "player"),
         {"UnlockZone._buyObject: the game hides 'Player' at run time",
          "the game keeps it for the whole run: objects[17].components.Player is a Player"}},
        {"a new area's obstacle that is the player",
         Set("Cafe", "NewZone", "_obstacle", "player"),
         {obstacle + "'Player' at run time", "objects[17].components.Player is a Player"}},
        {"a paying area that is the cafe's delivery volume",
         Set("Zone lane 2", "UnlockZone", "_collider", "cafeDelivery"),
         {"UnlockZone._collider: the game destroys 'Box delivery' at run time, but "
          "objects[16].components.Cafe._boxPoint uses it"}},
        {"a new area's obstacle that is where customers pay",
         Set("Cafe", "NewZone", "_obstacle", "tillPayPoint"),
         {obstacle + "'Paying point' at run time, but", "components.CashierPeople._point uses it"}},
        {"a new area's obstacle that is the cafe's till",
         Set("Cafe", "NewZone", "_obstacle", "cafeTill"),
         {obstacle + "'Cafe till' at run time", "is a Cashier",
          "objects[16].components.Cafe._cashier uses it"}},
        {"a zone that sells the spawner",
         Set("Zone lane 2", "UnlockZone", "_buyObject", "spawnPoint"),
         {"UnlockZone._buyObject: the game hides 'Spawn point' at run time",
          "is a CustomerController"}},
        {"a new area's obstacle that holds the screen canvas",
         [](Json& alley) {
             Object(alley, "Screen canvas")["id"] = "screenCanvas";
             Object(alley, "Cafe")["components"]["NewZone"]["_obstacle"] = "screenCanvas";
         },
         {obstacle + "'Screen canvas' at run time", "is a Canvas"}},
        {"a new area's obstacle that is the cafe itself",
         Set("Cafe", "NewZone", "_obstacle", "cafe"),
         {obstacle + "'Cafe' at run time, and it holds the field's own object"}},
        // The spawner's own list, which a level leaves for it to fill: in a dump (its
        // component started), a list the spawner could not have made.
        {"a dumped spawner with a customer template among its customers",
         [](Json& alley) {
             Json& spawner = Object(alley, "Spawn point")["components"]["CustomerController"];
             spawner["started"] = true;
             spawner["_bots"] = {"customerA"};
         },
         {"CustomerController on 'Spawn point': _bots lists 1 customer, more than "
          "_maxCustomers (0)",
          "_bots: 'Customer' is a stored template"}},
    };
    ExpectEachRefused(rows);
}

}  // namespace
}  // namespace pinfall::test
