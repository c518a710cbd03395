#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "scene/FieldRulesTable.h"
#include "support/Catalogs.h"

namespace pinfall::test {
namespace {

constexpr const char* kBegin = "<!-- field rules: generated from the field tables -->\n";
constexpr const char* kEnd = "<!-- end of field rules -->\n";

TEST(FieldRulesTable, EveryNumberAFieldTakesHasARange) {
    EXPECT_THAT(FieldRulesTable::UnboundedNumbers(GameCatalog()), ::testing::IsEmpty());
}

// docs/scene-format.md shows the table the field tables give, word for word; on a change of
// a table, paste the expected text printed below between the two markers.
TEST(FieldRulesTable, TheSceneFormatDocumentShowsTheFieldTablesAsTheyAre) {
    std::ifstream in(std::string(PINFALL_SOURCE_DIR) + "/docs/scene-format.md");
    const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t begin = doc.find(kBegin);
    const std::size_t end = doc.find(kEnd);
    ASSERT_NE(begin, std::string::npos) << "docs/scene-format.md lacks " << kBegin;
    ASSERT_NE(end, std::string::npos) << "docs/scene-format.md lacks " << kEnd;
    const std::size_t from = begin + std::string(kBegin).size();
    const std::string expected = FieldRulesTable::Markdown(GameCatalog());
    EXPECT_EQ(doc.substr(from, end - from), expected) << "the table should read:\n" << expected;
}

}  // namespace
}  // namespace pinfall::test
