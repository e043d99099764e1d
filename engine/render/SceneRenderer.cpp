#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/SceneLighting.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/effects/LineRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/render/TextureResolver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// Dead meshes are looked for this often; until then their entries only cost memory.
constexpr std::uint64_t kSweepEvery = 60;

// Where a canvas's own reference layout lands on the renderer's 720 x 1280 canvas: identical for
// the standard layout, scaled whole and centred for any other.
struct CanvasPlacement {
    vec2 origin{0};
    float scale = 1;
    vec2 Map(vec2 p) const { return origin + p * scale; }
};

FillMethod FillOf(Image::FillMethod m) {
    switch (m) {
        case Image::FillMethod::Horizontal:
            return FillMethod::Horizontal;
        case Image::FillMethod::Vertical:
            return FillMethod::Vertical;
        case Image::FillMethod::Radial360:
            return FillMethod::Radial360;
    }
    return FillMethod::None;
}

// The largest rectangle of the sprite's proportions centred in [min, max].
void PreserveAspect(vec2 spriteSize, glm::vec2& min, glm::vec2& max) {
    const vec2 size = max - min;
    if (!(spriteSize.x > 0) || !(spriteSize.y > 0) || !(size.x > 0) || !(size.y > 0)) return;
    const float scale = std::min(size.x / spriteSize.x, size.y / spriteSize.y);
    const vec2 fitted = spriteSize * scale;
    min += (size - fitted) * 0.5f;
    max = min + fitted;
}

// Splits [lo, hi] at the two borders (shrunk together when they do not fit) and gives the matching
// texture coordinates: corners keep their size, the middle stretches.
void NineSliceCuts(float lo, float hi, float startBorder, float endBorder, float spriteSize, float pos[4],
                   float uv[4]) {
    const float length = hi - lo;
    const float borders = startBorder + endBorder;
    const float shrink = borders > length && borders > 0 ? length / borders : 1.0f;
    pos[0] = lo;
    pos[1] = lo + startBorder * shrink;
    pos[2] = hi - endBorder * shrink;
    pos[3] = hi;
    uv[0] = 0;
    uv[1] = startBorder / spriteSize;
    uv[2] = 1 - endBorder / spriteSize;
    uv[3] = 1;
}

}  // namespace

void SceneRenderer::Build(World& world, DrawList& list, TextureResolver* resolver) {
    textures = resolver;
    ++builds;
    list.Clear();
    // Last frame's list has been drawn by now: its meshes may go.
    shown.clear();
    list.lighting = Lighting{};
    list.sky = Sky{};
    if (AddCamera(list)) {
        const Camera* camera = Camera::Main();
        const SceneLighting* lighting = nullptr;
        AddWorld(world, list, camera ? camera->cullingMask : LayerMask::Everything(), true, &lighting);
        if (lighting) AddLighting(*lighting, list);
    }
    if (const Camera* over = Camera::Overlay()) {
        if (!list.overlay) list.overlay = std::make_shared<DrawList>();
        DrawList& o = *list.overlay;
        o.camera.view = over->View();
        o.camera.projection = over->Projection();
        o.camera.position = over->GetTransform().Position();
        o.camera.clear = false;
        AddWorld(world, o, over->cullingMask, false, nullptr);
    }

    for (Canvas* canvas : Canvas::RootCanvases(world)) {
        const CanvasViewport fit = Canvas::Fit(Canvas::kReferenceResolution, canvas->ReferenceSize());
        const CanvasPlacement at{fit.origin, fit.scale};
        canvas->ForEachElement([&](Entity& e, const UILayout& layout, const Rect& clip) {
            // Placed on the standard canvas: the layout's own frame followed by the canvas's fit.
            UILayout placed = layout;
            placed.offset = at.Map(layout.offset);
            placed.scale = layout.scale * at.scale;
            const Rect placedClip = Rect::FromMinMax(at.Map(clip.min), at.Map(clip.Max()));
            for (const auto& component : e.Components()) {
                if (const auto* image = dynamic_cast<const Image*>(component.get())) {
                    if (image->IsActiveAndEnabled()) AddImage(*image, placed, placedClip, list);
                } else if (const auto* text = dynamic_cast<const Text*>(component.get())) {
                    if (text->IsActiveAndEnabled()) AddText(*text, placed, placedClip, list);
                }
            }
        });
    }

    if (builds % kSweepEvery == 0) SweepDeadMeshes();
    textures = nullptr;
    frameCamera = nullptr;
}

void SceneRenderer::AddWorld(World& world, DrawList& list, LayerMask mask, bool withParticles,
                             const SceneLighting** lighting) {
    // Only active subtrees: the player carries dozens of hidden skins, each with its swords.
    world.ForEachActiveEntity([&](Entity& e) {
        if (!mask.Contains(e.Layer())) return;
        for (const auto& component : e.Components()) {
            Component* c = component.get();
            if (auto* l = dynamic_cast<SceneLighting*>(c)) {
                if (lighting && !*lighting && l->IsActiveAndEnabled()) *lighting = l;
            } else if (auto* renderer = dynamic_cast<MeshRenderer*>(c)) {
                if (!renderer->IsActiveAndEnabled()) continue;
                const MeshFilter* filter = e.GetComponent<MeshFilter>();
                std::shared_ptr<const Mesh> mesh = filter ? filter->SharedMesh() : nullptr;
                if (!mesh || mesh->vertices.empty()) continue;
                const MeshEntry& entry = Entry(mesh);
                MeshGeometry geometry{mesh->Id(),    entry.revision, mesh->name,   mesh->vertices,
                                      mesh->normals, mesh->uv,       entry.indices};
                const glm::mat4& model = e.transform.LocalToWorld();
                for (size_t i = 0; i < entry.subMeshes.size(); ++i) {
                    if (entry.subMeshes[i].count == 0) continue;
                    list.AddMesh({geometry, entry.subMeshes[i].first, entry.subMeshes[i].count,
                                  Look(renderer->MaterialFor(i)), model});
                }
                shown.push_back(std::move(mesh));
            } else if (auto* line = dynamic_cast<LineRenderer*>(c)) {
                if (!line->IsActiveAndEnabled() || line->positions.size() < 2) continue;
                line->WorldPositions(linePoints);
                const Material* material = line->material.Get();
                const glm::vec4 tint = material ? material->color : glm::vec4(1.0f);
                LineDraw style;
                style.startWidth = line->startWidth;
                style.endWidth = line->endWidth;
                style.startColour = line->startColor.ToVec4() * tint;
                style.endColour = line->endColor.ToVec4() * tint;
                style.loop = line->loop;
                list.AddLine(linePoints, style);
            } else if (auto* system = dynamic_cast<ParticleSystem*>(c)) {
                if (!withParticles || !system->IsActiveAndEnabled() || system->Particles().empty()) continue;
                particles.clear();
                for (const ParticleSystem::Particle& p : system->Particles())
                    particles.push_back(
                        {system->WorldPosition(p), system->SizeOf(p), system->ColorOf(p).ToVec4(), 0.0f});
                const TextureId texture =
                    textures && !system->texture.empty() ? textures->Texture(system->texture) : 0;
                list.AddParticles(particles, texture,
                                  system->additive ? ParticleBlend::Additive : ParticleBlend::Alpha);
            }
        }
    });
}

bool SceneRenderer::AddCamera(DrawList& list) {
    list.camera = CameraView{};
    const Camera* camera = frameCamera = Camera::Main();
    if (!camera) {
        // Nothing looks at the world: only the canvas shows, over black.
        list.camera.clearColour = {0, 0, 0, 1};
        return false;
    }
    // The camera's own matrices, so what is drawn and what a screen ray hits agree.
    list.camera.view = camera->View();
    list.camera.projection = camera->Projection();
    list.camera.position = camera->GetTransform().Position();
    list.camera.clearColour = camera->backgroundColor.ToVec4();
    return true;
}

namespace {

vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

// Where a ray from the camera through a corner of the picture meets the ground plane (y = 0), or,
// for a ray that never comes down to it, its point `reach` away.
vec3 GroundHit(const CameraRay& ray, float reach) {
    if (ray.direction.y < -1e-3f) {
        const float t = -ray.origin.y / ray.direction.y;
        if (t > 0 && t < reach) return ray.origin + ray.direction * t;
    }
    return ray.origin + ray.direction * reach;
}

}  // namespace

void SceneRenderer::AddLighting(const SceneLighting& l, DrawList& list) {
    Lighting& out = list.lighting;
    const vec3 forward = l.GetTransform().Forward();
    if (glm::length(forward) > 1e-6f) out.direction = glm::normalize(forward);
    out.colour = Rgb(l.lightColor) * l.lightIntensity;
    out.ambient = Rgb(l.skyAmbient);
    out.hemisphere = true;
    out.groundAmbient = Rgb(l.groundAmbient);
    out.rimColour = Rgb(l.rimColor);
    out.rimStrength = l.rimStrength;
    out.rimPower = l.rimPower;
    out.fogColour = Rgb(l.skyHorizon);
    out.fogStart = l.fog ? l.fogStart : 0.0f;
    out.fogEnd = l.fog ? l.fogEnd : 0.0f;
    list.sky = {true, Rgb(l.skyZenith), Rgb(l.skyHorizon), Rgb(l.skyNadir)};

    const Camera* camera = frameCamera;
    out.shadows = l.shadows && l.shadowDistance > 0 && camera;
    if (!out.shadows) return;
    out.shadowStrength = l.shadowStrength;
    out.shadowMapSize = l.shadowMapSize;
    // The square covers the ground the picture shows: its four corners' rays on the ground, no
    // farther than the shadow distance. Its size is rounded to whole units (ShadowViewProjection),
    // so it only changes when the lens or the camera's angle does.
    const float reach = l.shadowDistance * 2.0f;
    const vec2 corners[4] = {{0, 0}, {Camera::kCanvasWidth, 0}, {0, Camera::kCanvasHeight},
                             {Camera::kCanvasWidth, Camera::kCanvasHeight}};
    vec3 lo{1e9f}, hi{-1e9f};
    for (const vec2& c : corners) {
        const vec3 p = GroundHit(camera->ScreenPointToRay(c), reach);
        lo = glm::min(lo, p), hi = glm::max(hi, p);
    }
    const vec3 centre = (lo + hi) * 0.5f;
    out.shadowFocus = {centre.x, 0.0f, centre.z};
    // Tall things standing at the square's edge still land inside it.
    const float half = std::max(hi.x - lo.x, hi.z - lo.z) * 0.5f + 2.0f;
    out.shadowRadius = std::min(half, l.shadowDistance);
}

SurfaceLook SceneRenderer::Look(const Material* material) const {
    SurfaceLook look;
    if (!material) return look;
    look.colour = material->color;
    if (textures && material->HasTexture()) look.texture = textures->Texture(*material->textureName);
    look.transparent = look.colour.a < 1.0f;
    return look;
}

SceneRenderer::MeshEntry& SceneRenderer::Entry(const std::shared_ptr<const Mesh>& mesh) {
    MeshEntry& e = meshes[mesh->Id()];
    size_t indexCount = 0;
    for (const SubMesh& s : mesh->subMeshes) indexCount += s.indices.size();
    // Sizes are compared as well as the revision: an edit that forgot MarkChanged and changed the
    // shape must not leave the GPU copy indexing past the new arrays.
    const bool fresh = e.mesh.expired();
    if (fresh || e.meshRevision != mesh->Revision() || e.vertexCount != mesh->vertices.size() ||
        e.indexCount != indexCount || e.subMeshes.size() != mesh->subMeshes.size()) {
        if (!fresh) ++e.revision;
        e.mesh = mesh;
        e.meshRevision = mesh->Revision();
        e.vertexCount = mesh->vertices.size();
        e.indexCount = indexCount;
        e.indices.clear();
        e.indices.reserve(indexCount);
        e.subMeshes.clear();
        for (const SubMesh& s : mesh->subMeshes) {
            e.subMeshes.push_back({std::uint32_t(e.indices.size()), std::uint32_t(s.indices.size())});
            e.indices.insert(e.indices.end(), s.indices.begin(), s.indices.end());
        }
    }
    return e;
}

void SceneRenderer::SweepDeadMeshes() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.mesh.expired()) {
            released.push_back(it->first);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<std::uint64_t> SceneRenderer::TakeReleasedMeshes() {
    std::vector<std::uint64_t> out;
    out.swap(released);
    return out;
}

void SceneRenderer::AddImage(const Image& image, const UILayout& layout, const Rect& clip, DrawList& list) {
    const Rect r = layout.CanvasRect();
    if (r.Empty()) return;
    const Sprite* sprite = image.sprite.Get();
    UiQuad q;
    q.min = r.min;
    q.max = r.Max();
    q.colour = image.color.ToVec4() * (sprite ? sprite->color.ToVec4() : glm::vec4(1.0f));
    if (!(q.colour.a > 0.0f)) return;  // invisible hit areas draw nothing
    q.texture = sprite && textures ? textures->SpriteTexture(*sprite) : 0;
    q.clip = glm::vec4(clip.min, clip.Max());

    if (sprite && image.preserveAspect && image.type != Image::Type::Sliced)
        PreserveAspect(sprite->size, q.min, q.max);
    if (image.type == Image::Type::Filled) {
        q.fill = FillOf(image.fillMethod);
        q.fillOrigin = FillOrigin(std::clamp(image.fillOrigin, 0, 3));
        q.fillAmount = image.FillAmount();
        q.fillClockwise = image.fillClockwise;
        if (q.fillAmount <= 0.0f) return;
    }
    const vec4 border = sprite ? sprite->border : vec4(0);
    if (image.type != Image::Type::Sliced || border == vec4(0) || !(sprite->size.x > 0) ||
        !(sprite->size.y > 0)) {
        list.AddUiQuad(q);
        return;
    }
    // Borders are in sprite pixels, which are canvas pixels at the layout's own scale.
    float x[4], u[4], y[4], v[4];
    NineSliceCuts(q.min.x, q.max.x, border.x * std::abs(layout.scale.x), border.z * std::abs(layout.scale.x),
                  sprite->size.x * std::abs(layout.scale.x), x, u);
    NineSliceCuts(q.min.y, q.max.y, border.y * std::abs(layout.scale.y), border.w * std::abs(layout.scale.y),
                  sprite->size.y * std::abs(layout.scale.y), y, v);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (!(x[col + 1] > x[col]) || !(y[row + 1] > y[row])) continue;
            UiQuad cell = q;
            cell.min = {x[col], y[row]};
            cell.max = {x[col + 1], y[row + 1]};
            cell.uv = {u[col], v[row], u[col + 1], v[row + 1]};
            list.AddUiQuad(cell);
        }
    }
}

void SceneRenderer::AddText(const Text& text, const UILayout& layout, const Rect& clip, DrawList& list) {
    if (text.text.empty() || !(text.color.a > 0.0f)) return;
    const Rect r = layout.CanvasRect();
    const float scale = std::abs(layout.scale.y);
    if (!(scale > 0.0f) || !(text.fontSize > 0)) return;
    UiText t;
    t.text = text.text;
    t.min = r.min;
    t.max = r.Max();
    t.fontSize = float(text.fontSize) * scale;
    t.colour = text.color.ToVec4();
    // Alignments run upper-left to lower-right, three to a row.
    const int a = int(text.alignment);
    constexpr TextAlign kColumns[3] = {TextAlign::Start, TextAlign::Centre, TextAlign::End};
    constexpr TextAlign kRows[3] = {TextAlign::End, TextAlign::Centre, TextAlign::Start};
    t.horizontal = kColumns[a % 3];
    t.vertical = kRows[(a / 3) % 3];
    t.richText = text.richText;
    t.bold = text.fontStyle == Text::FontStyle::Bold || text.fontStyle == Text::FontStyle::BoldAndItalic;
    t.italic = text.fontStyle == Text::FontStyle::Italic || text.fontStyle == Text::FontStyle::BoldAndItalic;
    t.lineSpacing = text.lineSpacing;
    t.clip = glm::vec4(clip.min, clip.Max());
    list.AddUiText(std::move(t));
}

}  // namespace engine
