/*
 * Feeds edited copies of a scene text to the loader and checks which messages about the staffed
 * till come back. Edits are plain text replacements that add a lane, swap a till's class or switch
 * an object off, so one valid fixture serves nearly every case. A helper loads the text as a level
 * into a fresh world and filters the problems down to the lines on this rule, and a case then
 * expects no line or exactly one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameSetup.h"
#include "scene/FolderAssetStore.h"
#include "scene/SceneLoader.h"
#include "support/EngineTestWorld.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// Stands in for the lanes' class in a build that has none: the rule knows lanes by the
// class name only.
class StandInLane : public Component {
    PINFALL_COMPONENT(StandInLane)
};
// Built under the name "Track", which the scene text uses. The function-local static gives one
// type object that outlives the worlds whose catalogs refer to it.
const ComponentType& StandInLane::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<StandInLane>("Track").Build();
    return type;
}

// What the loader says about the staffed till when it checks `text` as a level.
std::vector<std::string> TillLines(const std::string& text) {
    EngineTestWorld world;
    world.AddService<FolderAssetStore>(std::string(PINFALL_SOURCE_DIR) + "/assets");
    RegisterGameComponents(world.catalog);
    if (world.catalog.Find("Track") == nullptr) {
        world.catalog.Register(StandInLane::StaticType());
    }
    std::vector<std::string> problems;
    SceneLoader::LoadInto(world.scene, text, "scene.json", world.catalog, problems, true);
    std::vector<std::string> lines;
    for (const std::string& line : problems) {
        // Other problems of the edited scene are dropped here, so they cannot affect a case's
        // result.
        if (line.find("CashierPeople") != std::string::npos &&
            line.find("staffed till") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Replaces the first match and throws when there is none, so a changed fixture cannot pass for an
// edited one.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        throw std::runtime_error("not in the fixture: " + from);
    }
    return text.replace(at, from.size(), to);
}

TEST(StaffedTillRule, ALevelWithLanesNeedsExactlyOneActiveStaffedTill) {
    const std::string till = ReadFixture("game/till_scene.json");
    const std::string objects = R"("objects": [)";
    // Puts the lane in front of the existing objects, with a trailing comma so that the list stays
    // valid JSON.
    const std::string lane = objects + R"({"name": "Lane 1", "components": {"Track": {}}},)";
    const std::string lockedLane =
        objects + R"({"name": "Lane 2", "active": false, "components": {"Track": {}}},)";
    const std::string staffed = R"("CashierPeople": {)";
    const std::string unstaffed = R"("Cashier": {)";
    const std::string figure = R"({"name": "Till Figure", "id": "tillFigure",)";
    const std::string pausedFigure =
        R"({"name": "Till Figure", "id": "tillFigure", "active": false,)";
    const std::string plain = R"("Cashier": {"_icon")";
    // Turns the plain till into a second staffed one; it gets an Animator too, which the loader
    // demands of a staffed till.
    const std::string secondStaffed = R"("Animator": {"controller": "animation/cashier.json"},
       "CashierPeople": {"_icon")";

    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> said;  // words of the one expected line; empty: none
    };
    // A locked lane still calls for a till, while an inactive till does not satisfy it. The upper
    // limit of one holds without lanes as well.
    const Case cases[] = {
        {"lanes and one staffed till", Edited(till, objects, lane), {}},
        {"no lanes and no staffed till", ReadFixture("game/carry_scene.json"), {}},
        {"no lanes and one staffed till", till, {}},
        {"lanes but only a plain till",
         Edited(Edited(till, objects, lane), staffed, unstaffed),
         {"Track on 'Lane 1'", "no active CashierPeople"}},
        {"only locked lanes but no staffed till",
         Edited(Edited(till, objects, lockedLane), staffed, unstaffed),
         {"Track on 'Lane 2'", "no active CashierPeople"}},
        {"lanes and an inactive staffed till",
         Edited(Edited(till, objects, lane), figure, pausedFigure),
         {"Track on 'Lane 1'", "no active CashierPeople"}},
        {"two staffed tills",
         Edited(till, plain, secondStaffed),
         {"at most one", "found 2", "'Till Figure', 'Plain Till'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = TillLines(c.text);
        if (c.said.empty()) {
            // The streamed part is evaluated only on failure, so front() is not called on an empty
            // list.
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        for (const std::string& word : c.said) {
            EXPECT_NE(lines[0].find(word), std::string::npos) << lines[0];
        }
    }
}

}  // namespace
}  // namespace pinfall::test
