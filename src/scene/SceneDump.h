#pragma once

#include <string>

#include "platform/core/Scene.h"

namespace pinfall {

// Writes a live scene in the scene-file format: materials, placed objects and templates
// with every component's fields read through the same field tables the loader uses. Objects
// that something refers to get generated ids ("o" and their creation number), so the
// dump loads again. Values equal to a fresh component's (and the default pose) are left
// out, as the loader fills them in; each object takes one line.
class SceneDump {
  public:
    // The dump; throws std::runtime_error where TryWrite fails.
    static std::string Write(const Scene& scene);
    // The dump in `text`; false with `error` saying why when the scene has a value no scene
    // file can hold (NaN or infinity, named by object and field), or when the dump would be
    // larger than the loader accepts.
    static bool TryWrite(const Scene& scene, std::string& text, std::string& error);
    // The words of TryWrite's error when the dump would pass the loader's size limit.
    static constexpr const char* kTooLargeWords = "more than the scene file limit";
};

// The same as SceneDump::Write.
std::string DumpScene(const Scene& scene);

}  // namespace pinfall
