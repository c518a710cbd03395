/*
 * Turns a vertex and a fragment source into one linked GL program. Build compiles both stages
 * through Compile, links them and reports the first step that fails together with the driver's
 * log; Uniform and Use then work on the program it stored. A GL context must be current
 * throughout, and also in the destructor when a program exists.
 */
#include "engine/render/ShaderProgram.h"

#include <epoxy/gl.h>

#include <vector>

namespace pinfall {

namespace {
GLuint Compile(GLenum stage, const char* versionLine, const char* source, std::string& log) {
    const GLuint shader = glCreateShader(stage);
    // GLSL wants the version directive ahead of any other code, so it goes first, and the newline
    // ends it before the source begins.
    const char* parts[] = {versionLine, "\n", source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The extra byte keeps the buffer non-empty and terminated even when the reported log
        // length is 0.
        std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
        glGetShaderInfoLog(shader, length, nullptr, text.data());
        log = text.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

ShaderProgram::~ShaderProgram() {
    if (program_ != 0) {
        glDeleteProgram(program_);
    }
}

bool ShaderProgram::Build(const std::string& name, const char* versionLine,
                          const char* vertexSource, const char* fragmentSource,
                          std::string& error) {
    std::string log;
    const GLuint vs = Compile(GL_VERTEX_SHADER, versionLine, vertexSource, log);
    if (vs == 0) {
        error = "the " + name + " vertex shader does not compile: " + log;
        return false;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, versionLine, fragmentSource, log);
    if (fs == 0) {
        glDeleteShader(vs);
        error = "the " + name + " fragment shader does not compile: " + log;
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Deleting an attached shader only flags it; GL frees it when the program that holds it goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
        glGetProgramInfoLog(program_, length, nullptr, text.data());
        error = "the " + name + " shaders do not link: " + text.data();
        // The failed program stays in program_, and the destructor deletes it.
        return false;
    }
    return true;
}

int ShaderProgram::Uniform(const char* name) const {
    return glGetUniformLocation(program_, name);
}

void ShaderProgram::Use() const {
    glUseProgram(program_);
}

}  // namespace pinfall
