#pragma once
// Fills one frame's DrawList from a world: the main camera's view, every shown mesh (one draw per
// sub-mesh with its material), line renderers, particle systems, then every root canvas's images
// and labels in drawing order. Knows entities and components but no GL, so it runs (and is
// measured) headless; the renderer never sees an entity.
//
// The list points into the scene's meshes instead of copying them. Meshes drawn in a frame are
// kept alive by this object until the next Build, so the list stays valid until it is rendered
// even if game code destroys an entity meanwhile.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Types.h"
#include "engine/render/DrawList.h"

namespace engine {

class World;
class Mesh;
class Material;
class SceneLighting;
class Camera;
class Image;
class Text;
class TextureResolver;
struct UILayout;
struct Rect;

class SceneRenderer {
public:
    // Clears `list` and fills it with what `world` shows now; the view is Camera::Main(), so
    // `world` is the current one. Without `textures` everything draws in plain colour (headless
    // measurements).
    void Build(World& world, DrawList& list, TextureResolver* textures = nullptr);

    // Ids of meshes that no longer exist, since the last call: their GPU copies can go at once.
    std::vector<std::uint64_t> TakeReleasedMeshes();
    // Meshes whose index lists are currently kept (drawn recently, still alive).
    size_t CachedMeshes() const { return meshes.size(); }

private:
    // A mesh as the renderer reads it: the sub-meshes' indices in one list, each a range of it.
    struct MeshEntry {
        std::weak_ptr<const Mesh> mesh;
        std::uint32_t meshRevision = 0;
        size_t vertexCount = 0, indexCount = 0;
        std::uint32_t revision = 0;  // what MeshGeometry::revision says; grows on every rebuild
        std::vector<std::uint32_t> indices;
        struct Range {
            std::uint32_t first, count;
        };
        std::vector<Range> subMeshes;
    };

    MeshEntry& Entry(const std::shared_ptr<const Mesh>& mesh);
    void SweepDeadMeshes();
    bool AddCamera(DrawList& list);  // false when no camera looks at the world
    // Every shown mesh and line on a layer of `mask` (and particle systems when asked); the first
    // active scene lighting met goes to `lighting` when one is asked for.
    void AddWorld(World& world, DrawList& list, LayerMask mask, bool withParticles,
                  const SceneLighting** lighting);
    void AddLighting(const SceneLighting& lighting, DrawList& list);
    void AddImage(const Image& image, const UILayout& layout, const Rect& clip, DrawList& list);
    void AddText(const Text& text, const UILayout& layout, const Rect& clip, DrawList& list);
    SurfaceLook Look(const Material* material) const;

    TextureResolver* textures = nullptr;  // for the current Build only
    std::unordered_map<std::uint64_t, MeshEntry> meshes;
    std::vector<std::shared_ptr<const Mesh>> shown;  // this frame's meshes, alive until the next Build
    const Camera* frameCamera = nullptr;  // Camera::Main() for the Build under way: one search a frame
    std::vector<std::uint64_t> released;
    std::vector<glm::vec3> linePoints;
    std::vector<Particle> particles;
    std::uint64_t builds = 0;
};

}  // namespace engine
