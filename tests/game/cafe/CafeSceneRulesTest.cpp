/*
 * Breaks the cafe level's text in one place at a time and checks that loading it is refused with a
 * problem report that tells what is wrong. Each case replaces one piece of the fixture text,
 * builds a scene from the result and searches the reported problems for the expected words. A
 * separate test loads the untouched text, so a refusal can be put down to the replacement.
 */
#include <gtest/gtest.h>

#include "game/cafe/CafeScene.h"
#include "game/customers/CustomerScene.h"

namespace pinfall::test {
namespace {

struct BrokenCafe {
    const char* what;
    // Copied from the fixture with its line breaks and indentation, so a reformatted fixture needs
    // these rows changed too. An empty `to` cuts the piece out.
    std::string from;
    std::string to;
    // Looked for as a substring, so a row may leave out the start of the report.
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup and prints the short label instead of the
// struct's raw bytes.
void PrintTo(const BrokenCafe& broken, std::ostream* out) {
    *out << broken.what;
}

class CafeSceneRules : public testing::TestWithParam<BrokenCafe> {};

TEST_P(CafeSceneRules, AreRefusedWithTheObjectAndWhatIsMissing) {
    const BrokenCafe& broken = GetParam();
    GameTestScene world(Replaced(CafeSceneText(), broken.from, broken.to), true);
    EXPECT_FALSE(world.loaded);
    EXPECT_NE(world.Problems().find(broken.message), std::string::npos) << world.Problems();
}

// The row with the inedible food shows how a message is derived: the tag Donut becomes Pizza, so
// the trigger asked for is "PizzaDone".
INSTANTIATE_TEST_SUITE_P(
    Cafe, CafeSceneRules,
    testing::Values(
        BrokenCafe{"no barista", R"(,
          "Barista": {"_quipPoint": "baristaHand"})",
                   "", "Cafe on 'Cafe': needs a Barista among its children"},
        BrokenCafe{"no seats", R"("_clientPoints": "seats")", R"("_clientPoints": "boxPlace")",
                   "Cafe on 'Cafe': _clientPoints ('Box place') needs at least one seat"},
        BrokenCafe{"a seat without a serve point",
                   R"("rotation": [0, 180, 0],
           "children": [{"name": "Serve point", "position": [0, 0, 1]}]},)",
                   R"("rotation": [0, 180, 0]},)",
                   "Cafe on 'Cafe': seat 'Seat 1' needs a child, the point the barista serves"},
        BrokenCafe{"no food", R"("_foodsTemplates": ["burger", "drink", "donut"])",
                   R"("_foodsTemplates": [])", "_foodsTemplates (the food the boxes hold)"},
        BrokenCafe{"food without a tag", R"("id": "drink", "tag": "Drink",)", R"("id": "drink",)",
                   "Cafe on 'Cafe': food template 'Drink' needs a tag"},
        BrokenCafe{"a food the customers cannot eat", R"("tag": "Donut")", R"("tag": "Pizza")",
                   "Customer on 'Visitor': its animation controller animation/customer.json "
                   "needs a trigger \"PizzaDone\" for the food \"Pizza\" that Cafe on 'Cafe' "
                   "serves"},
        BrokenCafe{"a shown box icon", R"("name": "Box Icon", "id": "boxIcon", "active": false,)",
                   R"("name": "Box Icon", "id": "boxIcon",)",
                   "Cafe on 'Cafe': _boxIcon ('Box Icon') must be inactive"},
        BrokenCafe{"no till", R"(, "_cashier": "cafeTill")", "",
                   "_cashier (the till where the cafe's customers pay) is not set"},
        BrokenCafe{"a barista without its animations",
                   R"("Animator": {"controller": "animation/barista.json"})",
                   R"("Animator": {"controller": "animation/cashier.json"})",
                   "Barista on 'Barista': its animation controller animation/cashier.json needs "
                   "a trigger parameter \"Equip\""}),
    [](const testing::TestParamInfo<BrokenCafe>& caseInfo) {
        // GoogleTest takes only letters, digits and underscores here: "no till" becomes "no_till".
        // Labels must still differ after that.
        std::string name;
        for (const char* c = caseInfo.param.what; *c != '\0'; ++c) {
            // The cast matters because std::isalnum is undefined for negative char values.
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

TEST(CafeSceneRules, TheFixtureLoads) {
    GameTestScene world(CafeSceneText(), true);
    EXPECT_TRUE(world.loaded) << world.Problems();
}

}  // namespace
}  // namespace pinfall::test
