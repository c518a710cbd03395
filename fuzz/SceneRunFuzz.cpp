// libFuzzer entry for playing a scene: bytes that load as a level (with the game's
// components and scene rules, as `pinfall --check-scene` loads it) must also play. The
// level starts and runs a few hundred frames headless under a scripted walk, then dumps
// into a file that loads again. A crash, a sanitizer report, a NaN in a transform (checked
// builds stop there), an exception out of a frame or a dump that fails is a finding.
//
// Inputs are changed by LevelMutator, within the level's structure, so that most of them
// load and play; PINFALL_FUZZ_BYTES=1 in the environment leaves every change to libFuzzer's
// byte-level mutator instead (to compare). At the end the run says what share of its inputs
// reached play.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "LevelMutator.h"
#include "SceneRunIteration.h"
#include "game/GameSetup.h"
#include "platform/EngineSetup.h"
#include "platform/core/Catalog.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

const pinfall::Catalog& GameCatalog() {
    static const pinfall::Catalog catalog = [] {
        pinfall::Catalog c;
        pinfall::RegisterEngineComponents(c);
        pinfall::RegisterGameComponents(c);
        return c;
    }();
    return catalog;
}

// Inputs run and those of them that loaded and so played, for the share printed at exit.
std::size_t inputsRun = 0;
std::size_t inputsPlayed = 0;

void PrintShare() {
    if (inputsRun > 0) {
        std::fprintf(stderr, "scene run fuzz: %zu of %zu inputs reached play (%.0f %%)\n",
                     inputsPlayed, inputsRun,
                     100.0 * static_cast<double>(inputsPlayed) / static_cast<double>(inputsRun));
    }
}

bool BytesOnly() {
    const char* bytes = std::getenv("PINFALL_FUZZ_BYTES");
    return bytes != nullptr && std::strcmp(bytes, "1") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(PrintShare);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const pinfall::SceneLoadOptions options = pinfall::EngineLoadOptions(GameCatalog(), 1);
    const pinfall::fuzz::RunOutcome outcome =
        pinfall::fuzz::PlayOnce({reinterpret_cast<const char*>(data), size}, options);
    ++inputsRun;
    inputsPlayed += outcome.loaded ? 1 : 0;
    if (!outcome.finding.empty()) {
        std::fprintf(stderr, "scene run fuzz: %s\n", outcome.finding.c_str());
        PrintShare();  // a trap ends the run without the exit handlers
        __builtin_trap();
    }
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    static const bool bytesOnly = BytesOnly();
    static pinfall::fuzz::LevelMutator mutator(GameCatalog());
    // One change in twenty stays byte-level, so that broken JSON and odd keys still come by
    // (the loader's own target tries those far more often).
    if (!bytesOnly && seed % 20 != 0) {
        std::string text(reinterpret_cast<const char*>(data), size);
        if (mutator.Mutate(text, maxSize, seed)) {
            std::memcpy(data, text.data(), text.size());
            return text.size();
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
