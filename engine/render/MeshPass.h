#pragma once
// Lit-colour meshes. Geometry is uploaded once per mesh revision and kept by mesh id; draws are
// culled against the view, sorted by state (flags, texture, mesh, sub-mesh) and every run of the
// same state becomes one instanced draw, so a level of hundreds of props costs a few dozen calls.
// Transparent draws follow, back to front, batched only where neighbours share state. With
// shadows on, opaque casters inside the light's square are first drawn into its depth map, and
// the lit shader reads it with a few filtered lookups (soft edges).

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShadowMap.h"
#include "engine/render/TextureStore.h"

namespace engine {

class MeshPass {
public:
    bool Initialise();
    void Shutdown();
    // CPU work of a frame: cull, sort, build instance data (and upload geometry seen for the
    // first time). Draw then only talks to GL.
    void Prepare(const DrawList& list, const glm::mat4& viewProjection, RenderStats& stats);
    // The shadow casters into the key light's depth map (when the list asks for shadows). Call
    // before Draw, with no target bound: it binds the map itself.
    void DrawShadows(const DrawList& list, RenderStats& stats);
    // Opaque then transparent meshes. The renderer draws them apart, with the sky between, so
    // the sky is shaded only where no opaque mesh stands.
    void Draw(const DrawList& list, const glm::mat4& viewProjection, const TextureStore& textures,
              RenderStats& stats);
    void DrawOpaque(const DrawList& list, const glm::mat4& viewProjection, const TextureStore& textures,
                    RenderStats& stats);
    void DrawTransparent(const DrawList& list, const glm::mat4& viewProjection, const TextureStore& textures,
                         RenderStats& stats);
    // Frees a mesh's GPU copy now (meshes not drawn for a while are freed anyway).
    void Release(std::uint64_t meshId);
    size_t CachedMeshes() const { return cache.size(); }

    static const char* VertexSource();
    static const char* FragmentSource();
    static std::string TexturedFragmentSource();
    static const char* ShadowVertexSource();
    static const char* ShadowFragmentSource();
    // The light's view-projection of the last Prepare (identity without shadows).
    const glm::mat4& LightViewProjection() const { return lightViewProjection; }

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
        float reach;         // view distance of its far side, for the order of opaque batches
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
    void PointInstances(size_t cursor);
    void UploadInstances();  // once a frame, by whichever pass draws first
    void UseLitShader(const DrawList& list, const glm::mat4& viewProjection);
    void EndLitShader();
    void EvictUnused();

    // The lit shader in two variants, plain colour (0) and textured (1): a software rasteriser
    // pays for every texture lookup, even of the white texel that stands for no texture.
    struct LitShader {
        ShaderProgram shader;
        GLint uViewProjection = -1, uLightDirection = -1, uLightColour = -1, uAmbient = -1, uLit = -1,
              uTexture = -1;
        GLint uGroundAmbient = -1, uEye = -1, uRimColour = -1, uRimStrength = -1, uRimPower = -1,
              uFogColour = -1, uFogRange = -1, uShadowMap = -1, uShadowOn = -1, uShadowStrength = -1,
              uShadowTexel = -1, uShadowLookup = -1;
    };
    LitShader lit[2];
    int current = 0;  // the variant in use while drawing
    ShaderProgram shadowShader;
    GLint uShadowLightViewProjection = -1;
    ShadowMap shadowMap;
    // What the shadow map holds: the casters (geometry, revision, range, placement), the light and
    // the map's size. A frame whose casters and light are those already drawn keeps the map as it
    // is (a frozen level, a menu over it) instead of clearing and filling it again.
    struct CasterKey {
        std::uint64_t meshId;
        std::uint32_t revision, first, count;
        glm::mat4 model;
        bool operator==(const CasterKey&) const = default;
    };
    std::vector<CasterKey> casterKeys, drawnCasterKeys;
    glm::mat4 drawnLightViewProjection{0.0f};
    int drawnShadowMapSize = 0;
    bool shadowMapHolds = false;
    glm::mat4 lightViewProjection{1.0f};
    bool shadowsThisFrame = false;
    bool uploaded = false;
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    GLuint whiteTexture = 0;
    std::unordered_map<std::uint64_t, GpuMesh> cache;
    struct Run {
        float reach;
        std::uint32_t begin, end;
    };
    void OrderBatchesNearFirst();
    std::vector<Item> opaque, transparent, casters, ordered;
    std::vector<Run> runs;
    std::vector<Instance> instances;
    std::uint64_t frame = 0;
};

}  // namespace engine
