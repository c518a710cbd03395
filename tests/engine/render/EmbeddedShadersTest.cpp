#include "engine/render/EmbeddedShaders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pinfall {
namespace {

// Every file of the shaders folder is built in as it stands, without a version line of its
// own (the window backend supplies it), and each ends in the 0 that GL reads up to.
TEST(EmbeddedShaders, HoldEveryShaderFileAsWrittenWithoutAVersionLine) {
    const std::filesystem::path folder =
        std::filesystem::path(PINFALL_SOURCE_DIR) / "src/engine/render/shaders";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        const char* source = FindEmbeddedShader(name, error);
        ASSERT_NE(source, nullptr) << error;
        EXPECT_EQ(std::string(source), text.str());
        EXPECT_EQ(text.str().find("#version"), std::string::npos);
        ++files;
    }
    EXPECT_EQ(files, EmbeddedShadersEnd() - EmbeddedShadersBegin());
}

TEST(EmbeddedShaders, AnUnknownNameIsAnErrorNamingIt) {
    std::string error;
    EXPECT_EQ(FindEmbeddedShader("lit.geom", error), nullptr);
    EXPECT_NE(error.find("lit.geom"), std::string::npos) << error;
}

}  // namespace
}  // namespace pinfall
