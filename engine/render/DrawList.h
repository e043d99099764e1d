#pragma once
// What one frame draws, as plain data: the seam between the scene (entities, renderers, canvas)
// and the OpenGL renderer. The scene side fills a DrawList every frame and knows nothing of GL;
// the renderer reads it and knows nothing of entities. Nothing here owns geometry: the spans in
// a MeshGeometry must stay valid until Renderer::Render returns.
//
// Spaces: meshes, lines and particles are in world space, which is left-handed: X right, Y up,
// Z forward into the screen for a camera looking along +Z. Cameras therefore use glm's LH
// matrices (CameraView::Perspective), and a triangle faces outward when (b-a)x(c-a) does, which
// is clockwise as seen from outside. The canvas UI is in reference-canvas pixels, 720 x 1280,
// origin bottom-left.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <glm/gtc/matrix_transform.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry/MeshId.h"

namespace engine {

using TextureId = std::uint32_t;  // from Renderer::CreateTexture; 0 means "no texture"

// MeshGeometry::id comes from NewMeshId (engine::Mesh objects carry one). Ids are never reused,
// so the renderer can keep the uploaded copy keyed by id; bump `revision` whenever the contents
// change (a slice, a rebuilt tube).

struct MeshGeometry {
    std::uint64_t id = 0;
    std::uint32_t revision = 0;
    std::string_view name;  // for error lines only
    std::span<const glm::vec3> positions;
    std::span<const glm::vec3> normals;      // empty: smooth normals are computed on upload
    std::span<const glm::vec2> uvs;          // empty: all zero
    std::span<const std::uint32_t> indices;  // triangles
};

struct SurfaceLook {
    glm::vec4 colour{1.0f};
    TextureId texture = 0;     // multiplied with the colour when set
    bool lit = true;           // false: flat colour, as for cut faces that should read as solid
    bool transparent = false;  // alpha-blended, drawn after opaque meshes from back to front
    bool doubleSided = false;  // no back-face culling (thin tubes, cut caps seen from inside)
};

struct MeshDraw {
    MeshGeometry geometry;
    // A sub-mesh: the index range drawn with this material (count 0 = to the end). A sliced
    // object draws its surface and its cut face as two MeshDraws of one geometry.
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    SurfaceLook material;
    glm::mat4 model{1.0f};
    bool castsShadow = true;  // opaque draws only; transparent ones never cast
};

// A camera-facing ribbon through `pointCount` points of DrawList::linePoints.
struct LineDraw {
    std::uint32_t firstPoint = 0;
    std::uint32_t pointCount = 0;
    float startWidth = 0.1f, endWidth = 0.1f;  // world units
    glm::vec4 startColour{1.0f}, endColour{1.0f};
    bool loop = false;
};

enum class ParticleBlend : std::uint8_t { Alpha, Additive };

struct Particle {
    glm::vec3 position{0.0f};
    float size = 1.0f;  // world units, edge of the billboard
    glm::vec4 colour{1.0f};
    float rotation = 0.0f;  // degrees, counter-clockwise on screen
};

// One particle system's share of DrawList::particles, drawn as billboards in submission order.
struct ParticleRun {
    std::uint32_t firstParticle = 0;
    std::uint32_t particleCount = 0;
    TextureId texture = 0;  // 0: a soft round dot
    ParticleBlend blend = ParticleBlend::Alpha;
};

// How an image shows only part of itself: the share is fillAmount (0..1).
enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial360 };
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top,
// 3 left (where the sweep starts).
using FillOrigin = std::uint8_t;

// Optional clipping rectangle (a scroll view's mask), canvas pixels min.x, min.y, max.x, max.y.
inline constexpr glm::vec4 kNoClip{-1e9f, -1e9f, 1e9f, 1e9f};

struct UiQuad {
    glm::vec2 min{0.0f}, max{0.0f};  // canvas pixels, before rotation
    glm::vec4 colour{1.0f};
    TextureId texture = 0;                 // 0: plain colour
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0, u1, v1 (v up)
    FillMethod fill = FillMethod::None;
    FillOrigin fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    float rotation = 0.0f;  // degrees, counter-clockwise about `pivot`
    glm::vec2 pivot{0.5f};  // 0..1 inside the rectangle
    glm::vec4 clip = kNoClip;
};

enum class TextAlign : std::uint8_t { Start, Centre, End };  // left/bottom, centre, right/top

struct UiText {
    std::string text;                // UTF-8
    glm::vec2 min{0.0f}, max{0.0f};  // the label's rectangle, canvas pixels
    float fontSize = 32.0f;          // canvas pixels
    glm::vec4 colour{1.0f};
    TextAlign horizontal = TextAlign::Start;
    TextAlign vertical = TextAlign::End;  // lines start at the top
    bool richText = true;  // markup as engine/ui/RichText.h reads it
    bool bold = false, italic = false;  // the label's own style; tags add to it
    bool wrap = true;  // wrap at the rectangle's width
    float lineSpacing = 1.0f;
    float rotation = 0.0f;
    glm::vec2 pivot{0.5f};
    glm::vec4 clip = kNoClip;
};

struct CameraView {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    glm::vec4 clearColour{0.19f, 0.3f, 0.47f, 1.0f};
    bool clear = true;

    static CameraView Perspective(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up,
                                  float fovYDegrees, float aspect, float nearPlane, float farPlane) {
        CameraView c;
        c.view = glm::lookAtLH(eye, target, up);
        c.projection = glm::perspectiveLH_NO(glm::radians(fovYDegrees), aspect, nearPlane, farPlane);
        c.position = eye;
        return c;
    }
    static CameraView Orthographic(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up,
                                   float halfHeight, float aspect, float nearPlane, float farPlane) {
        CameraView c;
        c.view = glm::lookAtLH(eye, target, up);
        c.projection = glm::orthoLH_NO(-halfHeight * aspect, halfHeight * aspect, -halfHeight, halfHeight,
                                       nearPlane, farPlane);
        c.position = eye;
        return c;
    }
};

// One directional key light and the ambient around it. The defaults are plain: one ambient
// colour, no rim, no fog, no shadows; a scene's lighting settings turn the rest on.
struct Lighting {
    glm::vec3 direction = glm::normalize(glm::vec3(-0.3f, -1.0f, 0.5f));  // where the light travels
    glm::vec3 colour{0.85f};
    glm::vec3 ambient{0.35f};
    // Hemisphere ambient: faces turned up get `ambient` (the sky's), faces turned down
    // `groundAmbient`, blended by the normal's height.
    bool hemisphere = false;
    glm::vec3 groundAmbient{0.35f};
    // A soft light along silhouettes, strongest where a face turns away from the eye.
    glm::vec3 rimColour{1.0f};
    float rimStrength = 0.0f;
    float rimPower = 3.0f;
    // Distance fog from the eye: none below fogStart, all fogColour beyond fogEnd. Off when
    // fogEnd <= fogStart.
    glm::vec3 fogColour{0.7f, 0.8f, 0.9f};
    float fogStart = 0.0f, fogEnd = 0.0f;
    // Shadows of opaque meshes from the key light, over a square region of the ground around
    // `shadowFocus` (what the camera looks at) of half-size `shadowRadius`. Strength 1 leaves
    // only the ambient in shadow.
    bool shadows = false;
    float shadowStrength = 0.6f;
    glm::vec3 shadowFocus{0.0f};
    float shadowRadius = 20.0f;
    int shadowMapSize = 2048;
};

// A vertical gradient behind the world, by the height of the view direction: `zenith` straight
// up, `horizon` level, `nadir` straight down (what shows past the ground's edge). Off: the
// camera's clear colour alone.
struct Sky {
    bool gradient = false;
    glm::vec3 zenith{0.35f, 0.6f, 0.9f};
    glm::vec3 horizon{0.8f, 0.9f, 1.0f};
    glm::vec3 nadir{0.3f, 0.4f, 0.5f};
};

class DrawList {
public:
    CameraView camera;
    Lighting lighting;
    Sky sky;
    std::vector<MeshDraw> meshes;
    std::vector<glm::vec3> linePoints;
    std::vector<LineDraw> lines;
    std::vector<Particle> particles;
    std::vector<ParticleRun> particleRuns;
    // The canvas in painter's order: each entry names a quad or a text by index.
    struct UiItem {
        bool isText;
        std::uint32_t index;
    };
    std::vector<UiQuad> uiQuads;
    std::vector<UiText> uiTexts;
    std::vector<UiItem> uiOrder;
    // Meshes and lines of an overlay camera, drawn after the canvas over a cleared depth buffer
    // (only its camera, meshes, linePoints and lines are read). Null when none is active.
    std::shared_ptr<DrawList> overlay;

    void Clear() {
        if (overlay) overlay->Clear();
        meshes.clear();
        linePoints.clear();
        lines.clear();
        particles.clear();
        particleRuns.clear();
        uiQuads.clear();
        uiTexts.clear();
        uiOrder.clear();
    }
    void AddMesh(const MeshDraw& draw) { meshes.push_back(draw); }
    void AddLine(std::span<const glm::vec3> points, LineDraw style) {
        style.firstPoint = std::uint32_t(linePoints.size());
        style.pointCount = std::uint32_t(points.size());
        linePoints.insert(linePoints.end(), points.begin(), points.end());
        lines.push_back(style);
    }
    void AddParticles(std::span<const Particle> ps, TextureId texture = 0,
                      ParticleBlend blend = ParticleBlend::Alpha) {
        particleRuns.push_back({std::uint32_t(particles.size()), std::uint32_t(ps.size()), texture, blend});
        particles.insert(particles.end(), ps.begin(), ps.end());
    }
    void AddUiQuad(const UiQuad& quad) {
        uiOrder.push_back({false, std::uint32_t(uiQuads.size())});
        uiQuads.push_back(quad);
    }
    void AddUiText(UiText text) {
        uiOrder.push_back({true, std::uint32_t(uiTexts.size())});
        uiTexts.push_back(std::move(text));
    }
};

}  // namespace engine
