// libFuzzer entry for playing a scene: bytes that load as a level (with the game's
// components and scene rules, as `pinfall --check-scene` loads it) must also play. The
// level starts and runs a few hundred frames headless under a scripted walk, then dumps
// into a file that loads again. A crash, a sanitizer report, a NaN in a transform (checked
// builds stop there), an exception out of a frame or a dump that fails is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "SceneRunIteration.h"
#include "game/GameSetup.h"
#include "platform/EngineSetup.h"
#include "platform/core/Catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const pinfall::Catalog catalog = [] {
        pinfall::Catalog c;
        pinfall::RegisterEngineComponents(c);
        pinfall::RegisterGameComponents(c);
        return c;
    }();
    static const pinfall::SceneLoadOptions options = pinfall::EngineLoadOptions(catalog, 1);
    const pinfall::fuzz::RunOutcome outcome =
        pinfall::fuzz::PlayOnce({reinterpret_cast<const char*>(data), size}, options);
    if (!outcome.finding.empty()) {
        std::fprintf(stderr, "scene run fuzz: %s\n", outcome.finding.c_str());
        __builtin_trap();
    }
    return 0;
}
