/*
 * Checks that a scene with a missing or doubled part is refused with a message naming the fault,
 * and that the player's fields survive copying and are listed in a fixed order. The refusal tests
 * are tables: each row edits a freshly parsed copy of the carrying scene, loads it and looks for
 * one piece of text among the problems reported. The last two tests skip the table and read the
 * player's type description directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::json;

// The carrying scene with one change, loaded with the scene rules on.
std::string Problems(const std::function<void(Json&)>& change) {
    // The fixture is parsed anew on every call, so one row's edit cannot leak into the next.
    Json scene = Json::parse(ReadFixture("game/carry_scene.json"));
    change(scene);
    GameTestScene world(scene.dump(), true);
    return world.Problems();
}

// Looks through the top-level objects only, not their children. The result refers into `scene`, so
// writing through it edits the scene itself, and it must not be kept across a push_back to the
// same array, which may move the elements. An unknown name throws, so a renamed fixture object
// fails the test instead of leaving the scene unchanged.
Json& ObjectNamed(Json& scene, const std::string& name) {
    for (Json& object : scene["objects"]) {
        if (object["name"] == name) {
            return object;
        }
    }
    throw std::runtime_error("no object " + name);
}

TEST(GameSetupTest, WholeLevelsNeedOnePlayerOneUiOneScreenCanvasAndAMainCamera) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        const char* problem;
    };
    const Case cases[] = {
        {"second screen canvas",
         [](Json& s) {
             s["objects"].push_back(
                 {{"name", "Screen 2"},
                  {"components", {{"Canvas", {{"renderMode", "ScreenSpaceOverlay"}}}}}});
         },
         "the scene needs exactly one active screen canvas (renderMode ScreenSpaceOverlay), "
         "found 2"},
        {"no screen canvas",
         [](Json& s) {
             // The canvas stays in the scene but no longer counts as a screen canvas, hence "found
             // 0".
             ObjectNamed(s, "Screen")["components"]["Canvas"]["renderMode"] = "WorldSpace";
         },
         "exactly one active screen canvas (renderMode ScreenSpaceOverlay), found 0"},
        {"no UI", [](Json& s) { ObjectNamed(s, "UI")["active"] = false; },
         "the scene needs exactly one active UI, found 0"},
        {"two UIs",
         [](Json& s) {
             s["objects"].push_back(
                 {{"name", "UI 2"}, {"components", {{"UI", {{"_cash", "cashIcon"}}}}}});
         },
         "the scene needs exactly one active UI, found 2"},
        {"no Player", [](Json& s) { ObjectNamed(s, "Player")["active"] = false; },
         "the scene needs exactly one active Player, found 0"},
        {"two Players",
         [](Json& s) {
             // This is a copy by value, so it stays valid while the array grows. Its id and
             // children are dropped so that it does not repeat the first player's id or bring a
             // second set of child objects.
             Json second = ObjectNamed(s, "Player");
             second["name"] = "Player 2";
             second.erase("id");
             second.erase("children");
             s["objects"].push_back(second);
         },
         "the scene needs exactly one active Player, found 2"},
        {"no main camera",
         [](Json& s) { ObjectNamed(s, "Main Camera")["components"]["Camera"]["main"] = false; },
         "the scene needs an active Camera with \"main\": true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Looks for the row's text anywhere in the report, so further problems caused by the same
        // edit do not fail the row.
        EXPECT_THAT(Problems(c.change), HasSubstr(c.problem));
    }
    // The fixture itself breaks none of these rules.
    const std::string clean = Problems([](Json&) {});
    // The report as a whole is not required to be empty; only text belonging to the rules above
    // must be absent.
    EXPECT_THAT(clean, Not(HasSubstr("exactly one active")));
    EXPECT_THAT(clean, Not(HasSubstr("main")));
}

TEST(GameSetupTest, ComponentsMissingWhatTheyNeedAreRefusedAtLoad) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        const char* problem;
    };
    const Case cases[] = {
        {"player without pick-up volume",
         [](Json& s) { ObjectNamed(s, "Player")["components"]["Player"].erase("_box"); },
         "Player on 'Player': _box (the pick-up volume) is not set"},
        {"player without agent",
         [](Json& s) { ObjectNamed(s, "Player")["components"].erase("NavAgent"); },
         "Player on 'Player': the object needs a NavAgent"},
        {"controller without the walking and carrying parameters",
         [](Json& s) {
             // This row and the next make the same swap but look for different parameters, so the
             // loader has to report both missing ones and not stop at the first.
             ObjectNamed(s, "Player")["components"]["Animator"]["controller"] =
                 "animation/cashier.json";
         },
         "Player on 'Player': its animation controller animation/cashier.json needs a float "
         "parameter \"Move\""},
        {"controller without the carrying pose",
         [](Json& s) {
             ObjectNamed(s, "Player")["components"]["Animator"]["controller"] =
                 "animation/cashier.json";
         },
         "animation/cashier.json needs a bool parameter \"WithBall\""},
        {"ball shelf without materials",
         [](Json& s) {
             // The list is present but empty, which must be refused; the next row removes its
             // field altogether.
             ObjectNamed(s, "Ball Shelf")["components"]["BallContainer"]["_materials"] =
                 Json::array();
         },
         "BallContainer on 'Ball Shelf': _materials (the balls' colours) needs at least one entry"},
        {"box shelf without points",
         [](Json& s) {
             ObjectNamed(s, "Box Shelf")["components"]["BoxContainer"].erase("_points");
         },
         "BoxContainer on 'Box Shelf': _points (the parent of the item points) is not set"},
        {"bin without its mouth", [](Json& s) { ObjectNamed(s, "Trash Box").erase("children"); },
         "TrashBox on 'Trash Box': needs a child, the point items fly into"},
        {"display without a label",
         [](Json& s) {
             // The label is found by position, as the second child of the screen's first child, so
             // reordering the fixture would make this row remove something else.
             Json& panel = ObjectNamed(s, "Screen")["children"][0];
             panel["children"].erase(1);
         },
         "has no active Text among its objects to show the amount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(Problems(c.change), HasSubstr(c.problem));
    }
}

TEST(GameSetupTest, TemplateCopiesKeepTheGameFieldsSetInTheScene) {
    Json scene = Json::parse(ReadFixture("game/carry_scene.json"));
    ObjectNamed(scene, "Player")["components"]["Player"]["_speed"] = 5.5;
    ObjectNamed(scene, "Player")["components"]["Player"]["_itemLimit"] = 3;
    // Loaded without the scene-rules argument that Problems passes.
    GameTestScene world(scene.dump());
    ASSERT_TRUE(world.loaded) << world.Problems();
    // The copy is made from the placed player after loading, so it must carry the edited values
    // and not the defaults of the class.
    Object& copy = world.scene.Copy(world.Named("Player"));
    const Player& copied = *copy.GetComponent<Player>();
    EXPECT_EQ(copied.ItemLimit(), 3.0f);
    const FieldInfo* speed = Player::StaticType().FindField("_speed");
    // The speed is read through the field table, which hands back a list of variants; std::get
    // throws if the first one is not a float. 5.5 has an exact float value, so plain equality
    // holds.
    EXPECT_EQ(std::get<float>(speed->get(copied).at(0)), 5.5f);
}

TEST(GameSetupTest, FieldTablesListTheFieldsInDeclaredOrderWithTheirOperations) {
    std::vector<std::string> names;
    for (const FieldInfo& field : Player::StaticType().fields) {
        names.push_back(field.name);
    }
    // Comparing whole vectors checks names, order and number at once, so adding, renaming or
    // moving a field of Player means updating this list too.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "_itemPoint", "_agent", "_anim", "_helpArrow", "_maxCount", "_box",
                         "_speed", "_cash", "_startMousePosition", "_cam", "_camPosOffset",
                         "_magnitude", "_delayToTakeItem", "_cooldownToTakeItem", "_itemLimit",
                         "_arrowTarget", "_carried", "_carriedKinds"}));
    EXPECT_NE(Player::StaticType().FindOperation("CooldownTakeBallDone"), nullptr);
}

}  // namespace
}  // namespace pinfall::test
