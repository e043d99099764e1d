#pragma once
// A linked GLSL program. Sources are written without a #version line: the prologue for the
// running API is put in front, so the same text compiles as "#version 330 core" on desktop and
// as "#version 300 es" on phones. Shaders therefore keep to what GLSL ES 3.00 allows: explicit
// attribute locations, no uniform blocks bound by layout, no sampler bindings in the source.

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/Gl.h"

namespace engine {

enum class ShaderDialect { Desktop330, Es300 };
// The dialect of the context this build draws with: OpenGL ES 3.0 on phones and in the browser.
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__)
inline constexpr ShaderDialect kBuildShaderDialect = ShaderDialect::Es300;
#else
inline constexpr ShaderDialect kBuildShaderDialect = ShaderDialect::Desktop330;
#endif

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;

    // Compiles and links; on failure logs the driver's message with `name` and returns false.
    bool Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
               ShaderDialect dialect = kBuildShaderDialect);
    void Destroy();

    bool Valid() const { return program != 0; }
    GLuint Id() const { return program; }
    void Use() const;

    // -1 when the program has no such active uniform (setting it is then a no-op in GL).
    GLint Location(const char* uniform);
    void Set(const char* uniform, int value);
    void Set(const char* uniform, float value);
    void Set(const char* uniform, const glm::vec2& value);
    void Set(const char* uniform, const glm::vec3& value);
    void Set(const char* uniform, const glm::vec4& value);
    void Set(const char* uniform, const glm::mat4& value);

    static std::string Prologue(ShaderDialect dialect);

private:
    GLuint program = 0;
    std::string programName;
    std::unordered_map<std::string, GLint> locations;
};

}  // namespace engine
