#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "support/CaseName.h"
#include "support/GameTestScene.h"

namespace pinfall::test {
namespace {

// A shelf of the shipped alley and a place in its reach where the player stands still.
struct ShelfStand {
    const char* shelf;
    Vec3 spot;
};

void PrintTo(const ShelfStand& stand, std::ostream* os) {
    *os << stand.shelf;
}

// The pause after each take; the shipped player keeps the default.
constexpr double kDelayToTakeItem = 0.3;

using AlleyShelfTakes = ::testing::TestWithParam<ShelfStand>;

// However many of a shelf's colliders the pick-up box meets, a player standing in its reach
// takes one item per pause: the first in the first frame, each next one a pause later.
TEST_P(AlleyShelfTakes, OneItemPerPause) {
    GameTestScene world(ReadFixture("../../assets/scenes/alley.json"), true);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Named("Cafe").SetActive(true);  // its box shelf in play, and room for four items
    world.PlayerTransform().SetPosition(GetParam().spot);
    world.Start();

    // The cafe puts its box shelf in play at the cafe's first frame; a shelf fills its points
    // at its own first frame, before the player looks for sources in that frame.
    const Object& shelf = world.Named(GetParam().shelf);
    double inPlayFrom = -1.0;
    std::vector<double> takenAt;
    std::size_t carried = 0;
    for (int frame = 0; frame < 90; ++frame) {
        if (inPlayFrom < 0.0 && shelf.ActiveInHierarchy()) {
            inPlayFrom = world.Now();
        }
        world.Step();
        const std::size_t now = world.ThePlayer().CarriedCount();
        ASSERT_LE(now, carried + 1) << "two items in one frame at " << world.Now() << " s";
        if (now > carried) {
            takenAt.push_back(world.Now());
        }
        carried = now;
    }
    // The box shelf holds two boxes and the ball shelf three; replacements take seconds.
    ASSERT_GE(takenAt.size(), 2u);
    ASSERT_GE(inPlayFrom, 0.0);
    EXPECT_LE(takenAt.front() - inPlayFrom, kHeadlessFrameSeconds * 1.5) << "the first take waits";
    for (std::size_t i = 1; i < takenAt.size(); ++i) {
        const double pause = takenAt[i] - takenAt[i - 1];
        EXPECT_GE(pause, kDelayToTakeItem - 1e-6) << "take " << i;
        EXPECT_LE(pause, kDelayToTakeItem + 2.0 * kHeadlessFrameSeconds) << "take " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, AlleyShelfTakes,
                         ::testing::Values(ShelfStand{"Ball shelf", {-1.5f, 0.0f, 2.9f}},
                                           ShelfStand{"Box shelf", {23.0f, 0.0f, 13.2f}}),
                         CaseName());

}  // namespace
}  // namespace pinfall::test
