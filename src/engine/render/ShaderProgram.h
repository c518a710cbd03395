#pragma once

#include <string>

namespace pinfall {

// A linked GL shader program built from one vertex and one fragment source. The sources
// are written in the subset GLSL 3.30 core and GLSL ES 3.00 share; only the version line,
// supplied by the window backend, differs.
class ShaderProgram {
  public:
    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ~ShaderProgram();

    // Compiles and links; on failure returns false with `error` naming `name` and the log.
    bool Build(const std::string& name, const char* versionLine, const char* vertexSource,
               const char* fragmentSource, std::string& error);
    unsigned Id() const { return program_; }
    // The location of a uniform (-1 when the program has none of that name).
    int Uniform(const char* name) const;
    void Use() const;

  private:
    unsigned program_ = 0;
};

}  // namespace pinfall
