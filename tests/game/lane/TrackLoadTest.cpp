/*
 * Checks that the lane scene loads as it stands and that the loader refuses damaged variants with
 * a message naming what is wrong. Each variant is made by editing the fixture's JSON as text
 * before a LaneTestScene loads it.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/lane/LaneTestScene.h"

namespace pinfall::test {
namespace {

// The lane scene with one piece of text replaced.
std::string LaneSceneWith(const std::string& from, const std::string& to) {
    std::string text = ReadFixture("game/lane_scene.json");
    // Only the first match is replaced. Throwing when there is none keeps a case from running on
    // an unchanged scene after the fixture is edited.
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        throw std::runtime_error("the lane scene has no " + from);
    }
    return text.replace(at, from.size(), to);
}

TEST(TrackLoad, TheLaneSceneLoads) {
    LaneTestScene world;
    EXPECT_TRUE(world.loaded) << world.Problems();
}

TEST(TrackLoad, ALaneWithoutPinsBoxesOrBurstIsRefusedNamingTheObjectAndField) {
    struct Case {
        const char* what;
        std::string scene;
        const char* message;
    };
    // The search strings must match the fixture character for character, spacing included.
    const std::string pinsStart = R"({"name": "Pins", "id": "pins", "children": [)";
    std::string noPins = ReadFixture("game/lane_scene.json");
    {
        // Cuts from the start of the Pins object up to the comma before the Rack Box, children and
        // closing brackets included, and puts back a Pins object without children.
        const std::size_t start = noPins.find(pinsStart);
        const std::size_t end = noPins.find(R"(, {"name": "Rack Box")", start);
        noPins.replace(start, end - start, R"({"name": "Pins", "id": "pins"})");
    }
    const Case cases[] = {
        {"no pins", noPins,
         "Track on 'Lane': _pinsStack (\"Pins\") needs the pins as its children"},
        {"rack not a box",
         LaneSceneWith(R"("_pointBall": "rackBox")", R"("_pointBall": "getBall")"),
         "components.Track._pointBall"},
        {"reset box not a box",
         LaneSceneWith(R"("_pointResetPins": "resetBox")", R"("_pointResetPins": "spot")"),
         "components.Track._pointResetPins"},
        {"no burst",
         LaneSceneWith(
             R"({"name": "Burst", "position": [0, 0.5, 12], "components": {"ParticleEffect": {}}})",
             R"({"name": "Burst", "position": [0, 0.5, 12]})"),
         "Track on 'Lane': needs a ParticleEffect on its object or below it"},
        {"no counter", LaneSceneWith(R"("_counter": "counter", )", ""),
         "Track on 'Lane': _counter (the lane's counter display) is not set"},
    };
    for (const Case& c : cases) {
        // A refused scene does not throw here; the constructor leaves loaded false and collects
        // the messages in problems.
        LaneTestScene world(c.scene);
        EXPECT_FALSE(world.loaded) << c.what;
        // The expected message may be just a part of the output, so for the two box cases the
        // field path is enough.
        EXPECT_NE(world.Problems().find(c.message), std::string::npos) << c.what << ":\n"
                                                                       << world.Problems();
    }
}

}  // namespace
}  // namespace pinfall::test
