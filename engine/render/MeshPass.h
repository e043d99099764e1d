#pragma once
// Lit-colour meshes. Geometry is uploaded once per mesh revision and kept by mesh id; draws are
// culled against the view, sorted by state (flags, texture, mesh, sub-mesh) and every run of the
// same state becomes one instanced draw, so a level of hundreds of props costs a few dozen calls.
// Transparent draws follow, back to front, batched only where neighbours share state.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureStore.h"

namespace engine {

class MeshPass {
public:
    bool Initialise();
    void Shutdown();
    // CPU work of a frame: cull, sort, build instance data (and upload geometry seen for the
    // first time). Draw then only talks to GL.
    void Prepare(const DrawList& list, const glm::mat4& viewProjection, RenderStats& stats);
    void Draw(const DrawList& list, const glm::mat4& viewProjection, const TextureStore& textures,
              RenderStats& stats);
    // Frees a mesh's GPU copy now (meshes not drawn for a while are freed anyway).
    void Release(std::uint64_t meshId);
    size_t CachedMeshes() const { return cache.size(); }

    static const char* VertexSource();
    static const char* FragmentSource();

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        std::uint32_t revision = 0;
        std::uint32_t indexCount = 0;
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
        std::uint64_t lastUsed = 0;
        bool valid = false;
        bool rangeReported = false;
    };
    struct Instance {
        float model[16];
        float normal[9];
        float colour[4];
    };
    struct Item {
        std::uint8_t flags;  // lit, double-sided
        TextureId texture;
        std::uint64_t meshId;
        std::uint32_t first, count;
        float depth;         // view distance, for transparent order
        std::uint32_t draw;  // index in DrawList::meshes
        GpuMesh* mesh;
        bool SameState(const Item& o) const {
            return flags == o.flags && texture == o.texture && meshId == o.meshId && first == o.first &&
                   count == o.count;
        }
    };

    GpuMesh* Cached(const MeshGeometry& geometry);
    void Upload(GpuMesh& mesh, const MeshGeometry& geometry);
    void FreeMesh(GpuMesh& mesh);
    void AppendInstances(const DrawList& list, const std::vector<Item>& items);
    void DrawItems(const std::vector<Item>& items, size_t& instanceCursor, const TextureStore& textures,
                   RenderStats& stats);

    ShaderProgram shader;
    GLint uViewProjection = -1, uLightDirection = -1, uLightColour = -1, uAmbient = -1, uLit = -1,
          uTexture = -1;
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    GLuint whiteTexture = 0;
    std::unordered_map<std::uint64_t, GpuMesh> cache;
    std::vector<Item> opaque, transparent;
    std::vector<Instance> instances;
    std::uint64_t frame = 0;
};

}  // namespace engine
