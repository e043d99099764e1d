#pragma once
// Particle systems as instanced camera-facing quads. Every particle of a frame goes into one
// instance buffer; each run of the same texture and blend mode is one draw call.

#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureStore.h"

namespace engine {

class ParticlePass {
public:
    bool Initialise();
    void Shutdown();
    void Prepare(const DrawList& list, const TextureStore& textures);
    void Draw(const DrawList& list, const glm::mat4& viewProjection, RenderStats& stats);

    static const char* VertexSource();
    static const char* FragmentSource();

private:
    struct Instance {
        float positionSize[4];
        float colour[4];
        float rotation;
    };
    struct Batch {
        GLuint texture;
        ParticleBlend blend;
        size_t first, count;
    };
    ShaderProgram shader;
    GLint uViewProjection = -1, uRight = -1, uUp = -1, uTexture = -1;
    GLuint vao = 0, cornerBuffer = 0, instanceBuffer = 0, dotTexture = 0;
    size_t capacity = 0;
    std::vector<Instance> instances;
    std::vector<Batch> batches;
};

}  // namespace engine
