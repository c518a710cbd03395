// libFuzzer entry for the scene loader: any bytes must give a scene or a list of problems,
// never a crash, a hang or a sanitizer report;
// and what loads dumps into a file that loads again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/EngineSetup.h"
#include "platform/core/Catalog.h"
#include "scene/SceneDump.h"
#include "scene/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const pinfall::Catalog catalog = [] {
        pinfall::Catalog c;
        pinfall::RegisterEngineComponents(c);
        return c;
    }();
    static const pinfall::SceneLoadOptions options = [] {
        pinfall::SceneLoadOptions o = pinfall::EngineLoadOptions(catalog, 1);
        o.checkSceneRules = false;
        return o;
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pinfall::SceneLoadResult result = pinfall::SceneLoader::Load(text, "fuzz.json", options);
    // A scene that loads must also dump and load again, or be refused a dump because the
    // file would pass the loader's size limit (copies multiply what a small file holds).
    if (result.scene != nullptr) {
        std::string dumped;
        std::string error;
        if (!pinfall::SceneDump::TryWrite(*result.scene, dumped, error)) {
            if (error.find(pinfall::SceneDump::kTooLargeWords) != std::string::npos) {
                return 0;
            }
            std::fprintf(stderr, "scene fuzz: a loaded scene does not dump: %s\n", error.c_str());
            __builtin_trap();
        }
        pinfall::SceneLoadResult again = pinfall::SceneLoader::Load(dumped, "dump.json", options);
        if (again.scene == nullptr) {
            __builtin_trap();
        }
    }
    return 0;
}
