/*
 * Checks the text format that ties game events to sound effects: what a good map gives back for an
 * event, and the exact message a bad one gives. The first test looks at the shipped map, and the
 * others parse short texts written here or read a folder that lacks the map. Parse and Read return
 * whether they succeeded and fill the map and error string passed to them, so each test looks at
 * both the result and what was left in them.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/audio/SoundMap.h"
#include "scene/FolderAssetStore.h"
#include "support/CaseName.h"
#include "support/ShippedSounds.h"

namespace pinfall::test {
namespace {

TEST(SoundMapTest, TheShippedMapSoundsWhatTheAlleyPlaysAndLeavesTheRestSilent) {
    const SoundMap& map = ShippedSounds();
    const auto pickUp = map.For(GameEventKind::PlayerTookItem);
    // ASSERT stops the test here, as reading through an empty optional below would be undefined.
    ASSERT_TRUE(pickUp.has_value());
    EXPECT_EQ(pickUp->effect, SoundEffect::PickUp);
    // This is the shipped map's own number: retuning the pick-up there means changing it here too.
    EXPECT_FLOAT_EQ(pickUp->volume, 0.4f);
    EXPECT_TRUE(pickUp->placed);
    ASSERT_TRUE(map.For(GameEventKind::HelperTookItem).has_value());
    // Only the order is held, so both volumes may be retuned while a helper stays softer than the
    // player.
    EXPECT_LT(map.For(GameEventKind::HelperTookItem)->volume, pickUp->volume);
    ASSERT_TRUE(map.For(GameEventKind::MoneyIn).has_value());
    EXPECT_FALSE(map.For(GameEventKind::MoneyIn)->placed);
    EXPECT_FALSE(map.For(GameEventKind::PinFell).has_value()) << "pins clatter from contacts";
    EXPECT_FALSE(map.For(GameEventKind::ItemBinned).has_value());
}

TEST(SoundMapTest, CommentsBlankLinesAndSpacingAreSkippedAndAFaultLeavesTheMapAsItWas) {
    SoundMap map;
    std::string error;
    // The strike line mixes leading spaces, a tab, a trailing comment and a CRLF ending; the last
    // line has no newline at all, and both must still be read.
    ASSERT_TRUE(
        SoundMap::Parse("# the alley\n\n  strike\tstrike-cheer  1 placed # cheer\r\n"
                        "door-swung door-swing 0 centre 7.5",
                        "t", map, error))
        << error;
    ASSERT_TRUE(map.For(GameEventKind::Strike).has_value());
    EXPECT_EQ(map.For(GameEventKind::Strike)->gapSeconds, 0.0f) << "no gap unless given";
    // Zero is an allowed volume: the event keeps its entry and is not treated as unlisted.
    EXPECT_FLOAT_EQ(map.For(GameEventKind::DoorSwung)->volume, 0.0f);
    EXPECT_FALSE(map.For(GameEventKind::DoorSwung)->placed);
    EXPECT_FLOAT_EQ(map.For(GameEventKind::DoorSwung)->gapSeconds, 7.5f);
    // The first line is good and the second is not, so money-in must stay out while strike, from
    // the earlier parse, stays in.
    EXPECT_FALSE(SoundMap::Parse("money-in cash-ching 0.5 centre\nnonsense\n", "t", map, error));
    EXPECT_FALSE(map.For(GameEventKind::MoneyIn).has_value()) << "nothing half-read";
    EXPECT_TRUE(map.For(GameEventKind::Strike).has_value());
}

// A bad line, and the error it must give: file, line, field and what is wrong.
struct BadMap {
    const char* name;
    const char* text;
    const char* error;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in BadMap's namespace;
// without it a failing case would print as raw bytes.
void PrintTo(const BadMap& bad, std::ostream* os) {
    *os << bad.name;
}

class SoundMapErrorTest : public ::testing::TestWithParam<BadMap> {};

TEST_P(SoundMapErrorTest, SaysWhereAndWhat) {
    SoundMap map;
    std::string error;
    // The path is only the label that opens the message; the text comes from the case itself.
    EXPECT_FALSE(SoundMap::Parse(GetParam().text, "sounds/events.txt", map, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SoundMapErrorTest,
    ::testing::Values(
        BadMap{"unknown event", "# x\npin-fallen pin-clatter 1 placed\n",
               "sounds/events.txt:2: field 1 (event): no game event is called 'pin-fallen'"},
        BadMap{"unknown effect", "strike cheer 1 placed",
               "sounds/events.txt:1: field 2 (effect): no sound effect is called 'cheer'"},
        BadMap{"volume not a number", "strike strike-cheer loud placed",
               "sounds/events.txt:1: field 3 (volume): 'loud' is not a number"},
        BadMap{"volume with trailing text", "strike strike-cheer 0.5dB placed",
               "sounds/events.txt:1: field 3 (volume): '0.5dB' is not a number"},
        BadMap{"volume too loud", "strike strike-cheer 1.5 placed",
               "sounds/events.txt:1: field 3 (volume): '1.5' is not between 0 and 1"},
        BadMap{"volume not finite", "strike strike-cheer nan placed",
               "sounds/events.txt:1: field 3 (volume): 'nan' is not a number"},
        BadMap{"unknown placement", "strike strike-cheer 1 left",
               "sounds/events.txt:1: field 4 (placement): 'left' is neither placed nor centre"},
        BadMap{"missing field", "strike strike-cheer\n",
               "sounds/events.txt:1: field 3 (volume): missing (a line is: event effect "
               "volume placement [gap])"},
        BadMap{"gap not a number", "door-swung door-swing 0.5 placed soon",
               "sounds/events.txt:1: field 5 (gap): 'soon' is not a number of seconds"},
        BadMap{"gap negative", "door-swung door-swing 0.5 placed -2",
               "sounds/events.txt:1: field 5 (gap): '-2' is not between 0 and 600 seconds"},
        BadMap{"extra field", "strike strike-cheer 1 placed 2 twice",
               "sounds/events.txt:1: more than 5 fields: 'twice' after the gap"},
        BadMap{"event twice", "strike strike-cheer 1 placed\nstrike pick-up 1 placed",
               "sounds/events.txt:2: field 1 (event): 'strike' is listed twice"},
        BadMap{"control byte shown", "str\x01ke strike-cheer 1 placed",
               "sounds/events.txt:1: field 1 (event): no game event is called 'str\\x01ke' "
               "(6 bytes)"}),
    CaseName());

TEST(SoundMapTest, AMissingFileIsAnErrorThatNamesIt) {
    SoundMap map;
    std::string error;
    // Read picks the path itself, so adding sounds/events.txt to the fixtures folder would break
    // this test.
    EXPECT_FALSE(SoundMap::Read(FolderAssetStore(PINFALL_FIXTURES_DIR), map, error));
    EXPECT_EQ(error, "the assets have no sounds/events.txt, the sounds of the game's events");
}

}  // namespace
}  // namespace pinfall::test
