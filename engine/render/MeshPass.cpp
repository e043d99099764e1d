/*
 * Draws a frame's meshes with instancing from uploaded copies kept in `cache` by mesh id and
 * revision. Prepare goes first: it uploads new geometry, culls, sorts the draws into opaque,
 * transparent and caster lists, and appends their instance data in that order to one array.
 * DrawShadows then fills or keeps the shadow map that DrawOpaque and DrawTransparent read; each
 * walks its list in batches, with a cursor into the shared instance buffer. The lists point into
 * the cache, so no entry may be freed between Prepare and the last draw.
 */
#include "engine/render/MeshPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Age is counted in Prepare calls. EvictUnused looks at every 60th, so an unused copy goes 301 to
// 360 calls after its last use.
constexpr std::uint64_t kEvictAfterFrames = 300;
// Bits of Item::flags. They are the first sort key of the opaque list, so changes of uLit and of
// culling stay few.
constexpr std::uint8_t kLit = 1, kDoubleSided = 2;

// Attribute locations shared by the shader text and the vertex array set-up.
enum : GLuint {
    kPosition = 0,
    kNormal = 1,
    kUv = 2,
    // A matrix attribute takes one location per column: four for the model, three for the normal
    // matrix. With the colour that makes the eight per-instance locations 3..10 which Upload
    // enables in one loop; the numbers in the shader text must follow any change here.
    kModel = 3,    // 3..6
    kNormalM = 7,  // 7..9
    kColour = 10,
};

// The interleaved layout of the vertex buffer. Upload describes it to GL through offsetof and
// sizeof, so a new field also needs an attribute there.
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// The six clip planes of a view-projection matrix, facing inward, in the space the matrix maps
// from. They follow from GL's clip rule -w <= x, y, z <= w: the left plane, for instance, is row 3
// plus row 0. glm stores columns, hence the m[column][row] picks.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        const glm::vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]};
        const glm::vec4 r1{m[0][1], m[1][1], m[2][1], m[3][1]};
        const glm::vec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]};
        const glm::vec4 r3{m[0][3], m[1][3], m[2][3], m[3][3]};
        planes[0] = r3 + r0, planes[1] = r3 - r0, planes[2] = r3 + r1;
        planes[3] = r3 - r1, planes[4] = r3 + r2, planes[5] = r3 - r2;
        for (glm::vec4& p : planes) {
            const float len = glm::length(glm::vec3(p));
            // Unit normals make the plane equation a distance in world units, which Outside can
            // compare with a radius. A plane with no direction is left as it is instead of
            // dividing by zero.
            if (len > 0.0f) p /= len;
        }
    }
    // True when the sphere lies wholly behind one plane. For the identity matrix the left plane is
    // x = -1: a centre at x = -3 is outside with radius 1 and kept with radius 2. A sphere near a
    // corner may be kept although it is out of view, which costs a draw but loses nothing.
    bool Outside(const glm::vec3& c, float r) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -r) return true;
        return false;
    }
};

}  // namespace

// The matrices arrive as columns in separate attributes and are put together here. The normal is
// not normalised, since interpolation would change its length again; the fragment shader does it.
const char* MeshPass::VertexSource() {
    return R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColour;
uniform mat4 uViewProjection;
uniform mat4 uShadowLookup;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
out vec3 vWorld;
out vec3 vShadow;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vUv = aUv;
    vColour = iColour;
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // The light's projection is orthographic, so the map coordinates are an affine function of
    // the world position: taken here and interpolated, they are what each pixel would compute.
    vShadow = (uShadowLookup * world).xyz;
    gl_Position = uViewProjection * world;
}
)";
}

// Shadow takes away a share of the key light alone: at strength 0.6 a point in full shadow keeps
// 0.4 of it, plus ambient and rim. The normal is turned round on back faces, so both sides of a
// double-sided mesh are lit; this relies on the winding set in UseLitShader. Unlit meshes skip
// light and rim but still get fog.
const char* MeshPass::FragmentSource() {
    return R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
in vec3 vWorld;
in vec3 vShadow;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uLightDirection;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform vec3 uRimColour;
uniform float uRimStrength;
uniform float uRimPower;
uniform vec3 uFogColour;
uniform vec2 uFogRange;
uniform float uShadowOn;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform mat4 uShadowLookup;
uniform float uLit;
layout(location = 0) out vec4 fragColour;

// How much of the key light reaches this point: 1 in the open, 0 in full shadow. Two filtered
// lookups a texel and a half apart soften the edge over about three texels.
float KeyLight(vec3 n, float facing) {
    if (uShadowOn < 0.5) return 1.0;
    // Pushed off the surface along its normal, more where the light grazes it: no self-shadowing.
    vec3 m = vShadow + mat3(uShadowLookup) * (n * uShadowTexel * (1.5 + 2.0 * (1.0 - facing)));
    if (m.x <= 0.0 || m.x >= 1.0 || m.y <= 0.0 || m.y >= 1.0 || m.z >= 1.0) return 1.0;
    // Each lookup is the hardware's 2 x 2 blend of depth tests. Two of them on a diagonal, a texel
    // and a half apart, spread an edge along either axis over the same three texels as a square of
    // four did, for half the lookups; only an edge running along that diagonal is sharper.
    vec2 d = vec2(0.75 / float(textureSize(uShadowMap, 0).x));
    return 0.5 * (texture(uShadowMap, vec3(m.xy - d, m.z)) + texture(uShadowMap, vec3(m.xy + d, m.z)));
}

void main() {
#ifdef TEXTURED
    vec4 base = vColour * texture(uTexture, vUv);
#else
    // Plain colour: no lookup of a white texel for every pixel.
    vec4 base = vColour;
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float facing = max(dot(n, -uLightDirection), 0.0);
    float light = facing * mix(1.0 - uShadowStrength, 1.0, KeyLight(n, facing));
    vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
    vec3 toEye = uEye - vWorld;
    float distance = length(toEye);
    float rim = uRimStrength * pow(1.0 - max(dot(n, toEye / max(distance, 1e-4)), 0.0), uRimPower);
    vec3 lit = base.rgb * (ambient + uLightColour * light) + uRimColour * rim;
    vec3 colour = mix(base.rgb, lit, uLit);
    float fog = uFogRange.y > uFogRange.x ? clamp((distance - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0) : 0.0;
    fragColour = vec4(mix(colour, uFogColour, fog), base.a);
}
)";
}

// The define can simply go in front because the shared text has no #version line, which GLSL wants
// before everything else.
std::string MeshPass::TexturedFragmentSource() {
    return std::string("#define TEXTURED\n") + FragmentSource();
}

// Uses the same locations for position and model as the main vertex shader, so one vertex array
// per mesh serves both passes.
const char* MeshPass::ShadowVertexSource() {
    return R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
}
)";
}

// Writes no colour: the pass needs depth alone, and GL stores that without help from the shader.
const char* MeshPass::ShadowFragmentSource() {
    return R"(
void main() {
}
)";
}

bool MeshPass::Initialise() {
    // Variant 0 is plain and variant 1 textured; DrawItems picks by the same numbers. Locations
    // belong to one program, so each variant keeps its own set.
    for (int v = 0; v < 2; ++v) {
        LitShader& l = lit[v];
        const std::string fragment = v ? TexturedFragmentSource() : std::string(FragmentSource());
        if (!l.shader.Build(v ? "mesh textured" : "mesh", VertexSource(), fragment)) return false;
        ShaderProgram& shader = l.shader;
        l.uViewProjection = shader.Location("uViewProjection");
        l.uLightDirection = shader.Location("uLightDirection");
        l.uLightColour = shader.Location("uLightColour");
        l.uAmbient = shader.Location("uAmbient");
        l.uLit = shader.Location("uLit");
        l.uTexture = shader.Location("uTexture");
        l.uGroundAmbient = shader.Location("uGroundAmbient");
        l.uEye = shader.Location("uEye");
        l.uRimColour = shader.Location("uRimColour");
        l.uRimStrength = shader.Location("uRimStrength");
        l.uRimPower = shader.Location("uRimPower");
        l.uFogColour = shader.Location("uFogColour");
        l.uFogRange = shader.Location("uFogRange");
        l.uShadowMap = shader.Location("uShadowMap");
        l.uShadowOn = shader.Location("uShadowOn");
        l.uShadowStrength = shader.Location("uShadowStrength");
        l.uShadowTexel = shader.Location("uShadowTexel");
        l.uShadowLookup = shader.Location("uShadowLookup");
    }
    if (!shadowShader.Build("mesh shadow", ShadowVertexSource(), ShadowFragmentSource())) return false;
    uShadowLightViewProjection = shadowShader.Location("uLightViewProjection");
    // A new map holds no drawing yet, so the first DrawShadows must not take it for a kept one.
    shadowMapHolds = false;
    if (!shadowMap.Initialise()) return false;
    glGenBuffers(1, &instanceBuffer);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    // Takes unit 0 in DrawItems when a draw's texture id yields no texture; the plain variant used
    // then does not sample it.
    whiteTexture = CreateRgbaTexture(1, 1, white, GL_NEAREST);
    return !CheckGlError("mesh pass set-up");
}

// Needs the GL context to be current still. Names and sizes go back to zero and the cache is
// emptied, so a later Initialise starts afresh and meshes upload again when next drawn.
void MeshPass::Shutdown() {
    for (auto& [id, mesh] : cache) FreeMesh(mesh);
    cache.clear();
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
    instanceBuffer = whiteTexture = 0;
    instanceCapacity = 0;
    shadowMap.Shutdown();
    shadowMapHolds = false;
    shadowShader.Destroy();
    for (LitShader& l : lit) l.shader.Destroy();
}

// Frees one mesh's GPU copy at once instead of waiting for eviction; an unknown id is ignored. A
// mesh drawn again afterwards is uploaded anew. Call it outside the span from Prepare to the last
// draw, as the lists hold pointers to the entry.
void MeshPass::Release(std::uint64_t meshId) {
    auto it = cache.find(meshId);
    if (it == cache.end()) return;
    FreeMesh(it->second);
    cache.erase(it);
}

void MeshPass::FreeMesh(GpuMesh& mesh) {
    if (mesh.vao) glDeleteVertexArrays(1, &mesh.vao);
    if (mesh.vbo) glDeleteBuffers(1, &mesh.vbo);
    if (mesh.ebo) glDeleteBuffers(1, &mesh.ebo);
    // Zero names make a second call harmless and tell Upload to create new objects.
    mesh.vao = mesh.vbo = mesh.ebo = 0;
}

MeshPass::GpuMesh* MeshPass::Cached(const MeshGeometry& geometry) {
    // Prepare keeps the returned pointers while further calls insert, so the container has to
    // leave its elements in place.
    auto [it, inserted] = cache.try_emplace(geometry.id);
    GpuMesh& mesh = it->second;
    // `inserted` is checked as well because a new entry's revision may happen to equal the
    // geometry's. A rejected mesh keeps its entry with `valid` false, so its error is logged once
    // per revision and not in every frame.
    if (inserted || mesh.revision != geometry.revision) {
        mesh.revision = geometry.revision;
        mesh.rangeReported = false;
        Upload(mesh, geometry);
    }
    // Set before culling is decided, so a mesh that is submitted but out of view does not age.
    mesh.lastUsed = frame;
    return mesh.valid ? &mesh : nullptr;
}

// Checks the geometry in full before touching GL, then fills in missing normals and uvs, measures
// the bounding sphere and replaces the buffers. `valid` stays false until the last step, so
// leaving early leaves a mesh that Cached reports as null.
void MeshPass::Upload(GpuMesh& mesh, const MeshGeometry& g) {
    mesh.valid = false;
    std::string name(g.name);
    if (name.empty()) name.append("#").append(std::to_string(g.id));
    const size_t n = g.positions.size();
    std::string problem;
    if (n == 0 || g.indices.empty())
        problem = "it has no vertices or no triangles";
    else if (g.indices.size() % 3 != 0)
        problem = std::to_string(g.indices.size()) + " indices do not make whole triangles";
    else if (!g.normals.empty() && g.normals.size() != n)
        problem = std::to_string(g.normals.size()) + " normals for " + std::to_string(n) + " vertices";
    else if (!g.uvs.empty() && g.uvs.size() != n)
        problem = std::to_string(g.uvs.size()) + " uvs for " + std::to_string(n) + " vertices";
    else if (n > 0xFFFFFFFFu)
        problem = "too many vertices";
    if (problem.empty()) {
        // Both the normal computation below and the GPU read vertices by these indices, so each
        // must be below n. The first bad one ends the search and is named in the error.
        for (size_t i = 0; i < g.indices.size(); ++i) {
            if (g.indices[i] >= n) {
                problem = "index " + std::to_string(g.indices[i]) + " at " + std::to_string(i) +
                          " is out of range (" + std::to_string(n) + " vertices)";
                break;
            }
        }
    }
    if (problem.empty()) {
        // One NaN or infinity would spread into the centre and radius and make the culling tests
        // meaningless.
        for (const glm::vec3& p : g.positions) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                problem = "a vertex position is not a finite number";
                break;
            }
        }
    }
    if (!problem.empty()) {
        Log::Error("Mesh '" + name + "' cannot be drawn: " + problem);
        // The buffers of an earlier revision go too: the mesh disappears rather than showing
        // outdated geometry.
        FreeMesh(mesh);
        return;
    }

    std::vector<Vertex> vertices(n);
    for (size_t i = 0; i < n; ++i) {
        vertices[i].position = g.positions[i];
        vertices[i].normal = g.normals.empty() ? glm::vec3(0.0f) : g.normals[i];
        vertices[i].uv = g.uvs.empty() ? glm::vec2(0.0f) : g.uvs[i];
    }
    if (g.normals.empty()) {
        // Area-weighted face normals summed per vertex: smooth where triangles share vertices.
        for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
            const std::uint32_t a = g.indices[t], b = g.indices[t + 1], c = g.indices[t + 2];
            // The cross product's length is twice the triangle's area, which gives the weighting:
            // right triangles with legs of 1 and of 2 count 1 to 4. Its direction is outward under
            // the winding rule of DrawList.h. Vertices duplicated along an edge are summed
            // separately, so that edge stays hard.
            const glm::vec3 fn = glm::cross(g.positions[b] - g.positions[a], g.positions[c] - g.positions[a]);
            vertices[a].normal += fn, vertices[b].normal += fn, vertices[c].normal += fn;
        }
        for (Vertex& v : vertices) {
            const float len = glm::length(v.normal);
            // A vertex that no triangle uses, or whose face normals cancel out, has no direction
            // to normalise and gets straight up.
            v.normal = len > 0.0f ? v.normal / len : glm::vec3(0, 1, 0);
        }
    }
    glm::vec3 lo = g.positions[0], hi = g.positions[0];
    for (const glm::vec3& p : g.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    // The sphere sits at the middle of the bounding box but reaches just to the farthest vertex.
    // For the four points (±1, 0, 0) and (0, ±1, 0) that gives radius 1, where half the box's
    // diagonal would be 1.41.
    mesh.centre = (lo + hi) * 0.5f;
    mesh.radius = 0.0f;
    for (const glm::vec3& p : g.positions) mesh.radius = std::max(mesh.radius, glm::length(p - mesh.centre));

    // Later revisions keep the same objects, and glBufferData replaces their contents.
    if (!mesh.vao) {
        glGenVertexArrays(1, &mesh.vao);
        glGenBuffers(1, &mesh.vbo);
        glGenBuffers(1, &mesh.ebo);
    }
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    // The vertex array records this binding, so it has to be made while the array is bound; draws
    // then find the indices through the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.indices.size() * sizeof(std::uint32_t)),
                 g.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    // Divisor 1 advances these once per instance instead of once per vertex. Their pointers are
    // not set here: PointInstances must do that before each draw.
    for (GLuint i = 0; i < 8; ++i) {
        glEnableVertexAttribArray(kModel + i);
        glVertexAttribDivisor(kModel + i, 1);
    }
    glBindVertexArray(0);
    mesh.indexCount = std::uint32_t(g.indices.size());
    mesh.valid = true;
}

// Writes one instance per item in list order, so an item's place in its list plus the list's start
// gives its place in the buffer. Call it after the list has its final order.
void MeshPass::AppendInstances(const DrawList& list, const std::vector<Item>& items) {
    for (const Item& item : items) {
        const MeshDraw& d = list.meshes[item.draw];
        Instance inst;
        std::memcpy(inst.model, glm::value_ptr(d.model), sizeof inst.model);
        const glm::mat3 m3(d.model);
        const float det = glm::determinant(m3);
        // The inverse transpose keeps normals at right angles to surfaces under uneven scaling:
        // with scale (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0). A model flattened to
        // nearly zero volume has no usable inverse and falls back to its own matrix.
        const glm::mat3 nm = std::abs(det) > 1e-12f ? glm::inverseTranspose(m3) : m3;
        std::memcpy(inst.normal, glm::value_ptr(nm), sizeof inst.normal);
        std::memcpy(inst.colour, glm::value_ptr(d.material.colour), sizeof inst.colour);
        instances.push_back(inst);
    }
}

// No base-instance in GL ES 3.0: the per-instance attributes are pointed at each batch.
void MeshPass::PointInstances(size_t cursor) {
    // The pointers go into the vertex array bound at the time and refer to the buffer bound here,
    // so the mesh's array must be bound first. `cursor` counts instances, not bytes.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t base = cursor * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kModel + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, model) + c * 16));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(kNormalM + c, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, normal) + c * 12));
    glVertexAttribPointer(kColour, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, colour)));
}

void MeshPass::DrawItems(const std::vector<Item>& items, size_t& cursor, const TextureStore& textures,
                         RenderStats& stats) {
    // Joins neighbours with equal state into one instanced draw. `cursor` comes in at the list's
    // first instance and moves on by each batch's size. The starting values of lastFlags and
    // lastTexture make the first batch set its state.
    size_t i = 0;
    int lastFlags = -1;
    TextureId lastTexture = ~TextureId(0);
    while (i < items.size()) {
        size_t j = i + 1;
        while (j < items.size() && items[j].SameState(items[i])) ++j;
        const Item& item = items[i];
        // Chosen by what the store finds and not by the id, so an id without a texture is drawn in
        // plain colour.
        const int variant = textures.Get(item.texture, 0) != 0 ? 1 : 0;
        if (variant != current) {
            lit[variant].shader.Use();
            current = variant;
            // uLit is stored per program, so it has to be set again after a switch even if the
            // flags are equal.
            lastFlags = -1;
        }
        if (int(item.flags) != lastFlags) {
            glUniform1f(lit[current].uLit, (item.flags & kLit) ? 1.0f : 0.0f);
            if (item.flags & kDoubleSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            lastFlags = item.flags;
        }
        if (item.texture != lastTexture) {
            glBindTexture(GL_TEXTURE_2D, textures.Get(item.texture, whiteTexture));
            lastTexture = item.texture;
        }
        glBindVertexArray(item.mesh->vao);
        PointInstances(cursor);
        const GLsizei count = GLsizei(j - i);
        // GL wants the start of the range in bytes: first index 6 is offset 24.
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(item.count), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(size_t(item.first) * sizeof(std::uint32_t)), count);
        ++stats.drawCalls;
        ++stats.meshBatches;
        // A range of 36 indices drawn 10 times counts as 120 triangles.
        stats.triangles += int(item.count / 3) * count;
        cursor += size_t(count);
        i = j;
    }
}

// Builds the frame's lists without drawing. The other passes depend on its results, so it runs
// once before them for each list and view. Uploads of new or changed geometry happen here, through
// Cached.
void MeshPass::Prepare(const DrawList& list, const glm::mat4& viewProjection, RenderStats& stats) {
    ++frame;
    opaque.clear();
    transparent.clear();
    casters.clear();
    instances.clear();
    // The instance array is rebuilt below, so the first pass that draws has to send it again.
    uploaded = false;
    const Frustum frustum(viewProjection);
    // Kept as a member because DrawShadows switches it off when the map cannot be used, and
    // UseLitShader reads it afterwards.
    shadowsThisFrame = list.lighting.shadows;
    lightViewProjection =
        shadowsThisFrame ? ShadowViewProjection(list.lighting, list.lighting.shadowMapSize) : glm::mat4(1.0f);
    const Frustum lightFrustum(lightViewProjection);
    const glm::vec3 eye = list.camera.position;
    for (std::uint32_t k = 0; k < list.meshes.size(); ++k) {
        const MeshDraw& d = list.meshes[k];
        ++stats.meshDraws;
        GpuMesh* mesh = Cached(d.geometry);
        if (!mesh) {
            ++stats.meshesRejected;
            continue;
        }
        // A count of 0 runs to the end: of 36 indices, first 12 leaves 24. The min stops the
        // unsigned subtraction from wrapping when the start lies past the end; the test below then
        // rejects the draw.
        const std::uint32_t count =
            d.indexCount == 0 ? mesh->indexCount - std::min(d.firstIndex, mesh->indexCount) : d.indexCount;
        // Compared by subtraction, since firstIndex + count could overflow 32 bits. The first
        // condition guarantees that the subtraction does not wrap.
        if (d.firstIndex >= mesh->indexCount || count > mesh->indexCount - d.firstIndex || count % 3 != 0) {
            if (!mesh->rangeReported) {
                Log::Error("Mesh '" + std::string(d.geometry.name) + "' cannot be drawn: sub-mesh range " +
                           std::to_string(d.firstIndex) + "+" + std::to_string(count) + " does not fit " +
                           std::to_string(mesh->indexCount) + " indices in whole triangles");
                // One message per mesh revision, whichever of its ranges is wrong; Cached clears
                // the flag on a new revision.
                mesh->rangeReported = true;
            }
            ++stats.meshesRejected;
            continue;
        }
        if (count == 0) continue;
        const glm::vec3 centre = glm::vec3(d.model * glm::vec4(mesh->centre, 1.0f));
        // The largest axis scale keeps the sphere around an unevenly scaled mesh: scales of 1, 3
        // and 2 turn a radius of 0.5 into 1.5.
        const float scale = std::max({glm::length(glm::vec3(d.model[0])), glm::length(glm::vec3(d.model[1])),
                                      glm::length(glm::vec3(d.model[2]))});
        const std::uint8_t flags =
            std::uint8_t((d.material.lit ? kLit : 0) | (d.material.doubleSided ? kDoubleSided : 0));
        // The two distances serve different sorts: to the centre for order within a batch and
        // among transparent draws, to the sphere's far side for the order of opaque batches.
        const Item item{
            flags, d.material.texture, d.geometry.id, d.firstIndex, count, glm::length(centre - eye),
            glm::length(centre - eye) + mesh->radius * scale, k, mesh};
        // Something just outside the view can still throw its shadow into it.
        if (shadowsThisFrame && d.castsShadow && !d.material.transparent &&
            !lightFrustum.Outside(centre, mesh->radius * scale))
            casters.push_back(item);
        if (frustum.Outside(centre, mesh->radius * scale)) {
            ++stats.meshesCulled;
            continue;
        }
        (d.material.transparent ? transparent : opaque).push_back(item);
    }
    auto byState = [](const Item& a, const Item& b) {
        // State comes before depth so that draws which can share a batch end up side by side. The
        // draw index comes last because std::sort does not keep the order of equals, and the
        // result should not vary.
        if (a.flags != b.flags) return a.flags < b.flags;
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.meshId != b.meshId) return a.meshId < b.meshId;
        if (a.first != b.first) return a.first < b.first;
        if (a.count != b.count) return a.count < b.count;
        // Near to far inside a batch, so hidden fragments fail the depth test early.
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.draw < b.draw;
    };
    std::sort(opaque.begin(), opaque.end(), byState);
    OrderBatchesNearFirst();
    std::sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) {
        // Blending needs the far surfaces first. This outranks batching, so only neighbours that
        // happen to share state are joined.
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.draw < b.draw;
    });
    // Depth alone is drawn into the shadow map: only the geometry has to match within a batch.
    std::sort(casters.begin(), casters.end(), [](const Item& a, const Item& b) {
        // Depth to the eye plays no part here, so a camera move alone does not reorder the casters
        // and DrawShadows can recognise an unchanged set.
        if (a.meshId != b.meshId) return a.meshId < b.meshId;
        if (a.first != b.first) return a.first < b.first;
        if (a.count != b.count) return a.count < b.count;
        return a.draw < b.draw;
    });

    // This order fixes where each pass starts: opaque at 0, transparent at opaque.size(), casters
    // after both. A mesh that is seen and also casts appears twice.
    AppendInstances(list, opaque);
    AppendInstances(list, transparent);
    AppendInstances(list, casters);
    stats.shadowCasters = int(casters.size());
    casterKeys.clear();
    for (const Item& c : casters) {
        const MeshDraw& d = list.meshes[c.draw];
        // Everything about a caster that affects its depth in the map. Colour and texture are left
        // out, so changing them does not cause a redraw.
        casterKeys.push_back({c.meshId, d.geometry.revision, c.first, c.count, d.model});
    }
}

// Batches whose nearest far side is nearest come first: props, pieces and characters before the
// ground and the walls they stand against, so a software rasteriser rejects the hidden part of
// the big surfaces by depth instead of shading it and painting over it.
void MeshPass::OrderBatchesNearFirst() {
    // Moves whole runs of equal state, so the number of draw calls stays the same. A batch with
    // reaches 12 and 5 counts as 5 and goes before a floor whose centre is 8 away with radius 50,
    // which counts as 58.
    runs.clear();
    for (size_t i = 0; i < opaque.size();) {
        size_t j = i + 1;
        float reach = opaque[i].reach;
        while (j < opaque.size() && opaque[j].SameState(opaque[i])) reach = std::min(reach, opaque[j++].reach);
        runs.push_back({reach, std::uint32_t(i), std::uint32_t(j)});
        i = j;
    }
    if (runs.size() < 2) return;
    // Stable, so batches with equal reach keep their order by state.
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.reach < b.reach; });
    ordered.clear();
    for (const Run& r : runs) ordered.insert(ordered.end(), opaque.begin() + r.begin, opaque.begin() + r.end);
    // Swapping keeps the storage of both vectors for the next frame.
    opaque.swap(ordered);
}

void MeshPass::UploadInstances() {
    // The shadow, opaque and transparent passes all ask for this; the first with something to draw
    // does the work for the frame.
    if (uploaded || instances.empty()) return;
    uploaded = true;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t bytes = instances.size() * sizeof(Instance);
    // At least doubles when it grows: from 1000 bytes a need of 1200 gives 2000, and a need of
    // 5000 gives 5000.
    if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 2);
    // Orphan the old storage so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances.data());
}

// Runs after Prepare and before the lit passes. The map is kept when its size, the light's matrix
// and all caster keys equal those it was drawn with, so a still scene pays nothing for its
// shadows.
void MeshPass::DrawShadows(const DrawList& list, RenderStats& stats) {
    if (!shadowsThisFrame) return;
    if (shadowMapHolds && drawnShadowMapSize == list.lighting.shadowMapSize &&
        drawnLightViewProjection == lightViewProjection && drawnCasterKeys == casterKeys) {
        stats.shadowMapKept = true;
        return;
    }
    // Cleared before Begin, so that a failure does not leave the map marked as matching the old
    // keys.
    shadowMapHolds = false;
    if (!shadowMap.Begin(list.lighting.shadowMapSize)) {
        // The lit passes of this frame then set uShadowOn to 0 and light everything fully.
        shadowsThisFrame = false;
        return;
    }
    shadowMapHolds = true;
    drawnShadowMapSize = list.lighting.shadowMapSize;
    drawnLightViewProjection = lightViewProjection;
    // Recorded even when there are no casters, so an empty scene keeps its map as well.
    drawnCasterKeys = casterKeys;
    if (!casters.empty()) {
        UploadInstances();
        shadowShader.Use();
        glUniformMatrix4fv(uShadowLightViewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        // Both faces: thin props and open cut pieces cast whole; the slope offset keeps lit faces
        // from shadowing themselves.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth away from the light, by more on faces at a steep angle to it.
        glPolygonOffset(1.5f, 3.0f);
        size_t cursor = opaque.size() + transparent.size();
        size_t i = 0;
        while (i < casters.size()) {
            size_t j = i + 1;
            const Item& item = casters[i];
            // Texture and flags are not compared, so casters with different materials can share a
            // batch.
            while (j < casters.size() && casters[j].meshId == item.meshId && casters[j].first == item.first &&
                   casters[j].count == item.count)
                ++j;
            glBindVertexArray(item.mesh->vao);
            PointInstances(cursor);
            const GLsizei count = GLsizei(j - i);
            glDrawElementsInstanced(GL_TRIANGLES, GLsizei(item.count), GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(size_t(item.first) * sizeof(std::uint32_t)), count);
            ++stats.drawCalls;
            ++stats.shadowBatches;
            cursor += size_t(count);
            i = j;
        }
        glBindVertexArray(0);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
    }
}

// Sets all that both lit passes share: instance data, uniforms, shadow map and depth and winding
// state. Each pass calls it itself, so other drawing may come between them; blending and depth
// writes are left to the pass.
void MeshPass::UseLitShader(const DrawList& list, const glm::mat4& viewProjection) {
    UploadInstances();
    const Lighting& l = list.lighting;
    // From the world to the map's texture coordinates and depth (0..1), for the vertex shader.
    const glm::mat4 lookup = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                             glm::scale(glm::mat4(1.0f), glm::vec3(0.5f)) * lightViewProjection;
    // Both variants get the frame's uniforms; DrawItems switches between them.
    for (int v = 1; v >= 0; --v) {
        const LitShader& s = lit[v];
        s.shader.Use();
        glUniformMatrix4fv(s.uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniform3fv(s.uLightDirection, 1, glm::value_ptr(glm::normalize(l.direction)));
        glUniform3fv(s.uLightColour, 1, glm::value_ptr(l.colour));
        glUniform3fv(s.uAmbient, 1, glm::value_ptr(l.ambient));
        // With hemisphere off both ends of the blend are equal, so the normal's height makes no
        // difference.
        glUniform3fv(s.uGroundAmbient, 1, glm::value_ptr(l.hemisphere ? l.groundAmbient : l.ambient));
        glUniform3fv(s.uEye, 1, glm::value_ptr(list.camera.position));
        glUniform3fv(s.uRimColour, 1, glm::value_ptr(l.rimColour));
        glUniform1f(s.uRimStrength, l.rimStrength);
        // GLSL leaves pow(0, 0) undefined, which a power of zero would reach on a face seen
        // head-on.
        glUniform1f(s.uRimPower, std::max(l.rimPower, 0.01f));
        glUniform3fv(s.uFogColour, 1, glm::value_ptr(l.fogColour));
        glUniform2f(s.uFogRange, l.fogStart, l.fogEnd);
        glUniform1f(s.uShadowOn, shadowsThisFrame ? 1.0f : 0.0f);
        glUniform1f(s.uShadowStrength, std::clamp(l.shadowStrength, 0.0f, 1.0f));
        // The world size of one shadow texel, by which KeyLight scales its offset: radius 20 over
        // 2048 texels gives about 0.02 units.
        glUniform1f(s.uShadowTexel, 2.0f * std::max(1.0f, std::ceil(l.shadowRadius)) /
                                        float(std::max(shadowMap.Size(), 1)));
        glUniformMatrix4fv(s.uShadowLookup, 1, GL_FALSE, glm::value_ptr(lookup));
        // The samplers have different types, and GL refuses a draw in which two such samplers
        // share a unit.
        glUniform1i(s.uTexture, 0);
        glUniform1i(s.uShadowMap, 1);
    }
    // The loop ends with variant 0, so that program is in use now and DrawItems need not select it
    // again.
    current = 0;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap.Texture());
    // DrawItems binds mesh textures without choosing a unit, so unit 0 has to be active again.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    // The world is left-handed (X right, Y up, Z forward): a face whose (b-a)x(c-a) points
    // outward shows clockwise on screen.
    glFrontFace(GL_CW);
}

// The last batch may have been double-sided and left culling off. The shadow map is unbound so
// that it is not still set for reading when it is next drawn into.
void MeshPass::EndLitShader() {
    glBindVertexArray(0);
    glEnable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

void MeshPass::Draw(const DrawList& list, const glm::mat4& viewProjection, const TextureStore& textures,
                    RenderStats& stats) {
    // Opaque surfaces go first so that the depth test hides transparent ones behind them.
    DrawOpaque(list, viewProjection, textures, stats);
    DrawTransparent(list, viewProjection, textures, stats);
}

void MeshPass::DrawOpaque(const DrawList& list, const glm::mat4& viewProjection, const TextureStore& textures,
                          RenderStats& stats) {
    if (!opaque.empty()) {
        UseLitShader(list, viewProjection);
        size_t cursor = 0;
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        DrawItems(opaque, cursor, textures, stats);
        EndLitShader();
    }
}

void MeshPass::DrawTransparent(const DrawList& list, const glm::mat4& viewProjection,
                               const TextureStore& textures, RenderStats& stats) {
    if (!transparent.empty()) {
        UseLitShader(list, viewProjection);
        size_t cursor = opaque.size();
        glEnable(GL_BLEND);
        // Alpha has its own factors so that coverage adds up in the target: 0.5 over 0.5 gives
        // 0.75, where the colour factors would leave 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are tested against depth but do not write it, so one cannot hide
        // another that is drawn later.
        glDepthMask(GL_FALSE);
        DrawItems(transparent, cursor, textures, stats);
        // glClear obeys this mask too: left off, the next clear of the depth buffer would do
        // nothing.
        glDepthMask(GL_TRUE);
        EndLitShader();
    }
    // Outside the condition, so eviction does not depend on there being transparent meshes. It
    // comes after the last use of the lists' pointers, which is why this pass must be the final
    // one.
    EvictUnused();
}

void MeshPass::EvictUnused() {
    // Run-time meshes come and go (debris, slices): drop copies nobody drew for a while.
    if (frame % 60 != 0) return;
    for (auto it = cache.begin(); it != cache.end();) {
        if (frame - it->second.lastUsed > kEvictAfterFrames) {
            FreeMesh(it->second);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
