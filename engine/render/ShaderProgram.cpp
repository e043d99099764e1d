/*
 * Turns a vertex and a fragment source into one linked GL program and owns its id. Build compiles
 * both stages behind the dialect's prologue, links them, and keeps the id only when every step
 * worked, so after a failed Build the object holds no program. The Set overloads find their
 * uniform through Location, which remembers what the driver answered until Destroy. They write to
 * whichever program GL has current, so Use must come before Set.
 */
#include "engine/render/ShaderProgram.h"

#include <glm/gtc/type_ptr.hpp>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The driver's length counts the closing null, so 1 already means an empty message.
    if (length <= 1) return "(no message)";
    std::vector<char> text(static_cast<size_t>(length));
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    std::string s(text.data());
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

GLuint Compile(GLenum stage, std::string_view name, const std::string& prologue, std::string_view source) {
    GLuint shader = glCreateShader(stage);
    const char* parts[2] = {prologue.c_str(), source.data()};
    // A string_view need not end in a null, so GL gets explicit lengths. The prologue is the first
    // part because #version must come before any other code.
    GLint lengths[2] = {GLint(prologue.size()), GLint(source.size())};
    glShaderSource(shader, 2, parts, lengths);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        Log::Error("Shader '" + std::string(name) + "' " +
                   (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                   " stage does not compile: " + InfoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    Destroy();
}

// Taking the id and leaving 0 behind gives the program one owner; the source's destructor then
// deletes nothing.
ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : program(std::exchange(other.program, 0)),
      programName(std::move(other.programName)),
      locations(std::move(other.locations)) {}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    // Without this test a self-move would delete the very program it is about to take over.
    if (this != &other) {
        Destroy();
        program = std::exchange(other.program, 0);
        programName = std::move(other.programName);
        locations = std::move(other.locations);
    }
    return *this;
}

std::string ShaderProgram::Prologue(ShaderDialect dialect) {
    // Precision statements are legal (and ignored) in desktop GLSL 3.30, so both dialects get them.
    if (dialect == ShaderDialect::Es300)
        return "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n"
               "precision highp sampler2DShadow;\n";
    return "#version 330 core\nprecision highp float;\n";
}

bool ShaderProgram::Build(std::string_view name, std::string_view vertexSource,
                          std::string_view fragmentSource, ShaderDialect dialect) {
    // The old program goes before anything is compiled, so a failed rebuild does not fall back to
    // it. This also empties the location cache, whose entries belong to the old link.
    Destroy();
    programName = name;
    const std::string prologue = Prologue(dialect);
    GLuint vs = Compile(GL_VERTEX_SHADER, name, prologue, vertexSource);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, name, prologue, fragmentSource);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here; GL frees it when the program goes.
    // Doing this before the link check covers both outcomes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        Log::Error("Shader '" + std::string(name) + "' does not link: " + InfoLog(p, true));
        glDeleteProgram(p);
        return false;
    }
    program = p;
    return true;
}

void ShaderProgram::Destroy() {
    if (program) glDeleteProgram(program);
    program = 0;
    locations.clear();
}

void ShaderProgram::Use() const {
    glUseProgram(program);
}

// Asks the driver once per name and answers from the map afterwards. A missing uniform is
// remembered as -1 too, so setting it every frame costs one query in all. With no program, -1 is
// stored without a GL call, and the Destroy at the start of Build clears it.
GLint ShaderProgram::Location(const char* uniform) {
    auto it = locations.find(uniform);
    if (it != locations.end()) return it->second;
    GLint loc = program ? glGetUniformLocation(program, uniform) : -1;
    locations.emplace(uniform, loc);
    return loc;
}

void ShaderProgram::Set(const char* uniform, int value) {
    glUniform1i(Location(uniform), value);
}
void ShaderProgram::Set(const char* uniform, float value) {
    glUniform1f(Location(uniform), value);
}
void ShaderProgram::Set(const char* uniform, const glm::vec2& value) {
    glUniform2fv(Location(uniform), 1, glm::value_ptr(value));
}
void ShaderProgram::Set(const char* uniform, const glm::vec3& value) {
    glUniform3fv(Location(uniform), 1, glm::value_ptr(value));
}
void ShaderProgram::Set(const char* uniform, const glm::vec4& value) {
    glUniform4fv(Location(uniform), 1, glm::value_ptr(value));
}
// GL_FALSE means no transpose: glm stores matrices by column, as GL expects.
void ShaderProgram::Set(const char* uniform, const glm::mat4& value) {
    glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace engine
