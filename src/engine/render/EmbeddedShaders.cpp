/*
 * Finds a built-in shader by exact path with a linear scan; a hit leaves `error` untouched, a miss
 * fills it and returns null.
 */
#include "engine/render/EmbeddedShaders.h"

namespace pinfall {

const char* FindEmbeddedShader(std::string_view path, std::string& error) {
    for (const EmbeddedShader* file = EmbeddedShadersBegin(); file != EmbeddedShadersEnd();
         ++file) {
        if (file->path == path) {
            return file->source.data();
        }
    }
    error = "the shader " + std::string(path) +
            " is not among those built in from src/engine/render/shaders";
    return nullptr;
}

}  // namespace pinfall
