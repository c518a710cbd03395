#pragma once

#include <string>

#include "platform/core/Scene.h"

namespace pinfall {

// Writes a live scene in the scene-file format: materials, placed objects and templates
// with every component's fields read through the same field tables the loader uses. Objects
// that something refers to get generated ids ("o" and their creation number), so the
// dump loads again.
class SceneDump {
  public:
    static std::string Write(const Scene& scene);
};

// The same as SceneDump::Write.
std::string DumpScene(const Scene& scene);

}  // namespace pinfall
