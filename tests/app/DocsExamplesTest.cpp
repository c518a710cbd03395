// Every JSON example in docs/ is real: a scene example passes --check-scene, a controller
// example loads, and a fragment is valid JSON, so a designer can copy any of them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/animation/AnimatorController.h"

namespace {

// One fenced block, with the place it came from so that a failure can be traced to the document.
struct Example {
    std::string file;
    int line;  // of the opening fence
    std::string text;
};

std::vector<Example> JsonExamples() {
    std::vector<Example> examples;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(PINFALL_SOURCE_DIR) + "/docs")) {
        if (entry.path().extension() != ".md") {
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        int number = 0;
        // Points into `examples`, which may move its elements when it grows. That is sound only
        // because a new example is added solely while this is null.
        Example* open = nullptr;
        while (std::getline(in, line)) {
            ++number;
            if (open == nullptr && line == "```json") {
                examples.push_back({entry.path().filename().string(), number, ""});
                open = &examples.back();
            } else if (open != nullptr && line == "```") {
                open = nullptr;
            } else if (open != nullptr) {
                open->text += line + "\n";
            }
        }
    }
    return examples;
}

// Runs the program's scene check on `text`; returns what it printed.
std::string CheckScene(const std::string& text, int& status) {
    // The process number keeps test processes that run at the same time from overwriting each
    // other's file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("pinfall-docs-" + std::to_string(getpid()) + ".json"))
                                 .string();
    std::ofstream(path) << text;
    FILE* pipe =
        popen((std::string(PINFALL_EXE) + " --check-scene " + path + " 2>&1").c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    // If the pipe did not open, -1 is not a normal exit either, so `status` becomes -1 as well.
    const int raw = pipe != nullptr ? pclose(pipe) : -1;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::filesystem::remove(path);
    return output;
}

// The top-level keys decide how far an example is tested: "objects" makes it a scene for the
// program, "states" a controller for the parser, and anything else only has to be JSON.
TEST(DocsExamples, EveryJsonExampleIsValidAndCompleteOnesLoad) {
    const std::vector<Example> examples = JsonExamples();
    // With no examples found the loop below would check nothing and the test would pass.
    ASSERT_GE(examples.size(), 3u) << "the docs' examples were not found";
    int scenes = 0;
    for (const Example& example : examples) {
        const std::string where = example.file + ":" + std::to_string(example.line);
        // The last argument turns exceptions off, so bad text gives a discarded value and the
        // second attempt can follow.
        nlohmann::json json = nlohmann::json::parse(example.text, nullptr, false);
        if (json.is_discarded()) {
            // A fragment such as "components": {...} reads as the inside of an object.
            json = nlohmann::json::parse("{" + example.text + "}", nullptr, false);
        }
        ASSERT_FALSE(json.is_discarded()) << where << " is not JSON:\n" << example.text;
        if (json.is_object() && json.contains("objects")) {
            int status = 0;
            const std::string output = CheckScene(example.text, status);
            EXPECT_EQ(status, 0) << where << ":\n" << output;
            EXPECT_EQ(output, "ok\n") << where;
            ++scenes;
        } else if (json.is_object() && json.contains("states")) {
            std::vector<std::string> problems;
            EXPECT_NE(pinfall::AnimatorController::Parse(example.text, where, problems), nullptr)
                << where << ": " << (problems.empty() ? "" : problems.front());
        }
    }
    // Keeps the scene branch from going unused unnoticed, for instance if the key it looks for
    // were renamed.
    EXPECT_GE(scenes, 1) << "docs/scene-format.md has its small complete example";
}

}  // namespace
