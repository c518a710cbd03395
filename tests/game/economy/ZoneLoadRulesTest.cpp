/*
 * Checks that a zones scene with a broken setup is refused with a message that helps to find the
 * mistake. The fixture is parsed to JSON, one edit breaks it, and the result is written back to
 * text and loaded; the load's problem text is then searched for the expected words. The unedited
 * scene is loaded as well, so a refusal can be put down to the edit and not to the fixture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "game/economy/ZonesScene.h"

namespace pinfall::test {
namespace {

using nlohmann::json;

// The first object named `name` in `list` or below it, or null.
json* FindNamed(json& list, const std::string& name) {
    // Depth first: an object is compared before its children, and a whole branch is searched
    // before the next sibling. The result points into `list` itself, so edits through it change
    // the scene, and it stays valid only while the arrays holding it are not resized.
    for (json& object : list) {
        if (object.value("name", "") == name) {
            return &object;
        }
        if (object.contains("children")) {
            if (json* found = FindNamed(object["children"], name)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Takes the object named `name` out of the children of `parentName`.
json TakeChild(json& scene, const std::string& parentName, const std::string& name) {
    // `parentName` must exist under "objects", since the search result is used unchecked. Only
    // direct children are looked at.
    json& children = (*FindNamed(scene["objects"], parentName))["children"];
    for (auto it = children.begin(); it != children.end(); ++it) {
        if ((*it)["name"] == name) {
            // Copied out first, because erasing ends the life of the element that `it` refers to.
            json taken = *it;
            children.erase(it);
            return taken;
        }
    }
    throw std::runtime_error("no child " + name + " under " + parentName);
}

// The zones scene after `edit`, loaded with every rule.
std::string Problems(const std::function<void(json&)>& edit) {
    // Parsed anew on each call, so one case's edit can't reach the next.
    json scene = json::parse(ReadFixture("game/zones_scene.json"));
    edit(scene);
    GameTestScene world(scene.dump(), true);
    // A fixed word stands for success, so a case whose edit is wrongly accepted fails with
    // "(loaded)" in its output.
    return world.loaded ? std::string("(loaded)") : world.Problems();
}

TEST(ZoneLoadRulesTest, TheZonesSceneLoadsWithEveryRule) {
    EXPECT_EQ(Problems([](json&) {}), "(loaded)");
}

TEST(ZoneLoadRulesTest, BrokenZonesAndHelpersAreRefusedNamingTheObjectAndTheField) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        std::string expected;
    };
    // The return type is spelled out because a lambda would otherwise return a copy, and edits
    // made through it would never reach the scene.
    const auto helperTemplate = [](json& scene) -> json& {
        return *FindNamed(scene["templates"], "Test Helper");
    };
    // `expected` is only a part of the problem text. For example, moving "Hire Point" from
    // "Hiring" to the top level must yield a text containing "SpawnHelper on 'Hire Point': needs a
    // parent object".
    const Case cases[] = {
        {"a zone at the top level",
         [](json& s) { s["objects"].push_back(TakeChild(s, "Hiring", "Hire Point")); },
         "SpawnHelper on 'Hire Point': needs a parent object"},
        {"an upgrade zone with no lane above it",
         [](json& s) {
             (*FindNamed(s["objects"], "Zones"))["children"].push_back(
                 TakeChild(s, "Lane", "Upgrade Zone"));
         },
         "Upgrade on 'Upgrade Zone': needs a Track among its parents"},
        {"a hiring point whose template is no helper",
         [](json& s) {
             (*FindNamed(s["objects"],
                         "Hire Point"))["components"]["SpawnHelper"]["_helperTemplate"] = "prizeA";
         },
         "_helperTemplate"},
        {"a helper template without a hand point",
         [&](json& s) { helperTemplate(s)["components"]["Helper"].erase("_itemPoint"); },
         "Helper on 'Test Helper'"},
        {"a helper template without a pick-up volume",
         [&](json& s) { helperTemplate(s)["components"]["Helper"].erase("_box"); },
         "_box (the pick-up volume) is not set"},
        {"a ball helper in a scene without a ball shelf",
         [&](json& s) {
             // A copy, so "Test Helper" stays in the scene untouched and the new template is the
             // only change.
             json ballHelper = helperTemplate(s);
             ballHelper["name"] = "Ball Helper";
             ballHelper["id"] = "ballHelper";
             ballHelper["components"]["BallHelper"] = ballHelper["components"]["Helper"];
             ballHelper["components"].erase("Helper");
             // The copied children need ids of their own; with the old ones, two templates would
             // share the same ids. The two fields set below must then follow the new ids.
             ballHelper["children"][0]["id"] = "ballHelperHand";
             ballHelper["children"][1]["id"] = "ballHelperPickup";
             ballHelper["components"]["BallHelper"]["_itemPoint"] = "ballHelperHand";
             ballHelper["components"]["BallHelper"]["_box"] = "ballHelperPickup";
             s["templates"].push_back(ballHelper);
         },
         "BallHelper on 'Ball Helper': needs exactly one BallContainer in the scene"},
        {"paid zones without a screen canvas",
         [](json& s) { (*FindNamed(s["objects"], "Screen"))["components"].erase("Canvas"); },
         "_icon needs the scene's screen canvas"},
        {"an unlock zone without a world canvas",
         [](json& s) { (*FindNamed(s["objects"], "World"))["components"].erase("Canvas"); },
         "UnlockZone on 'Zone A': _collider goes under the scene's world canvas"},
        {"a price icon without a label",
         [](json& s) { (*FindNamed(s["templates"], "Price Icon"))["children"] = json::array(); },
         "_icon (\"Price Icon\") needs a Text among its children"},
        {"an unlock zone without its paying area",
         [](json& s) {
             (*FindNamed(s["objects"], "Zone A"))["components"]["UnlockZone"].erase("_collider");
         },
         "_collider (the paying area) is not set"},
    };
    for (const Case& c : cases) {
        const std::string problems = Problems(c.edit);
        EXPECT_NE(problems.find(c.expected), std::string::npos) << c.what << ":\n" << problems;
    }
}

}  // namespace
}  // namespace pinfall::test
