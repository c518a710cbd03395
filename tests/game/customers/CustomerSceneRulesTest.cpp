/*
 * Checks that a level with customers is refused on loading when a piece they rely on is missing or
 * doubled, and that the report names the piece. Each table case edits the valid fixture text in
 * one place with Replaced, loads the result and searches Problems() for the expected message. Two
 * single tests cover the limits of the rules: a level that needs none of them, and one whose
 * spawner is gone.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/customers/CustomerScene.h"
#include "support/CaseName.h"

namespace pinfall::test {
namespace {

struct BrokenScene {
    const char* name;
    const char* from;  // a piece of the valid customers fixture …
    const char* to;    // … and what it becomes
    // Matched as a part of Problems(), so a case may give just a fragment and other reports may
    // stand beside it.
    const char* problem;
};
// GoogleTest finds this by argument-dependent lookup and prints the name for a case instead of its
// raw bytes.
void PrintTo(const BrokenScene& c, std::ostream* out) {
    *out << c.name;
}

// The table's tests are registered as Customers/CustomerSceneRules, so the plain TESTs below can
// use the same suite name with the default fixture.
class CustomerSceneRules : public ::testing::TestWithParam<BrokenScene> {};

TEST_P(CustomerSceneRules, RefuseTheLevelSayingWhatIsMissing) {
    const BrokenScene& broken = GetParam();
    GameTestScene world(Replaced(CustomersSceneText(), broken.from, broken.to), true);
    EXPECT_FALSE(world.loaded);
    EXPECT_NE(world.Problems().find(broken.problem), std::string::npos) << world.Problems();
}

// TwoSpawners puts the matched opening back at the end of its replacement, so the original spawner
// follows the new one intact. NoBodyVariants and NoHeadVariants point the field at another object,
// whereas NoBodiesAtAll removes the field and expects a different message.
INSTANTIATE_TEST_SUITE_P(
    Customers, CustomerSceneRules,
    ::testing::Values(
        BrokenScene{"TwoSpawners", R"({"name": "Spawner",)",
                    R"({"name": "Spawner 2",
                        "components": {"CustomerController": {"_botTemplates": ["visitor"]}}},
                       {"name": "Spawner",)",
                    "the scene may hold at most one active CustomerController, found 2"},
        BrokenScene{"NoMainDoor", R"("_type": "Main")", R"("_type": "Other")",
                    R"(customers need exactly one active Door with "_type": "Main", found 0)"},
        BrokenScene{"TwoMainDoors", R"("_type": "Other")", R"("_type": "Main")",
                    R"(customers need exactly one active Door with "_type": "Main", found 2)"},
        BrokenScene{
            "NoExitMarker", R"("tag": "Finish")", R"("tag": "Start")",
            R"(customers leave through the exit marker: the scene needs an active object tagged "Finish")"},
        BrokenScene{"ExitMarkerWithoutChild",
                    R"("children": [{"name": "Outside", "position": [0, 0, -5]}])",
                    R"("children": [])",
                    R"(the object tagged "Finish" ("Exit marker") needs a child)"},
        BrokenScene{"NoBodyVariants", R"("_skins": "bodies")", R"("_skins": "equip")",
                    R"(Customer on 'Visitor': _skins ("Equip") needs at least one body variant)"},
        BrokenScene{"NoHeadVariants", R"("_head": "heads")", R"("_head": "visitorHand")",
                    R"(Customer on 'Visitor': _head ("Hand") needs at least one head variant)"},
        BrokenScene{"NoBodiesAtAll", R"("_skins": "bodies",)", "",
                    "the parent of the body variants"},
        BrokenScene{
            "ATemplateThatIsNoCustomer", R"("_botTemplates": ["visitor"])",
            R"("_botTemplates": ["door"])",
            R"(CustomerController on 'Spawner': _botTemplates[0] ("Main door") has no Customer)"},
        BrokenScene{"NoTemplates", R"("_botTemplates": ["visitor"])", R"("_botTemplates": [])",
                    "the customer templates"}),
    CaseName());

TEST(CustomerSceneRules, ALevelWithoutCustomersNeedsNoDoorNorMarker) {
    GameTestScene world(ReadFixture("game/carry_scene.json"), true);
    EXPECT_TRUE(world.loaded) << world.Problems();
}

// The inner replacement leaves no main door and the outer one removes the spawner's component.
// Another key takes the place of that component entry, which keeps the commas around it valid
// JSON.
TEST(CustomerSceneRules, ACustomerWithoutSpawnerStillNeedsTheDoorAndMarker) {
    GameTestScene world(
        Replaced(Replaced(CustomersSceneText(), R"("_type": "Main")", R"("_type": "Other")"),
                 R"("components": {"CustomerController": {"_botTemplates": ["visitor"]}})",
                 "\"tag\": \"\""),
        true);
    EXPECT_FALSE(world.loaded);
    EXPECT_NE(world.Problems().find("customers need exactly one active Door"), std::string::npos)
        << world.Problems();
}

}  // namespace
}  // namespace pinfall::test
