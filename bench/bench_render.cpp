// Renderer cost on the heaviest scene we expect: 500 mesh renderers, 20 line renderers, 500
// particles and a full canvas of images and labels, at 720 x 1280 in a window. Reports the CPU
// time of one Render call, the draw calls it issued, and whole frames per second (with the swap).
// Needs a display: run under xvfb-run -a -s "-screen 0 1280x1400x24"; without one it says so.
// The same scene as entities and components, turned into a draw list by the scene renderer,
// is measured headless (BM_SceneRendererBuild), and so is the heaviest level's (BM_LevelSceneBuild).

#include <benchmark/benchmark.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <random>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/SceneLighting.h"
#include "engine/core/Template.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/effects/LineRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/platform/desktop/DesktopWindow.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

struct Mesh {
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    std::uint64_t id = engine::NewMeshId();
    engine::MeshGeometry Geometry() const { return {id, 0, "bench", positions, normals, uvs, indices}; }
};

// A UV sphere, its radius roughened by `jitter` so each looks like its own cut piece.
Mesh Sphere(int slices, int stacks, float jitter, std::mt19937& rng) {
    Mesh m;
    std::uniform_real_distribution<float> noise(1.0f - jitter, 1.0f + jitter);
    for (int j = 0; j <= stacks; ++j) {
        const float v = float(j) / float(stacks), phi = v * 3.14159265f;
        for (int i = 0; i <= slices; ++i) {
            const float u = float(i) / float(slices), theta = u * 6.2831853f;
            const glm::vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi),
                              std::sin(phi) * std::sin(theta)};
            m.positions.push_back(n * (jitter > 0 ? noise(rng) : 1.0f));
            m.normals.push_back(n);
            m.uvs.push_back({u, v});
        }
    }
    for (int j = 0; j < stacks; ++j) {
        for (int i = 0; i < slices; ++i) {
            const auto a = std::uint32_t(j * (slices + 1) + i), b = a + 1, c = a + std::uint32_t(slices + 1),
                       d = c + 1;
            m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
        }
    }
    return m;
}

Mesh Box() {
    Mesh m;
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const auto& f : faces) {
        const auto base = std::uint32_t(m.positions.size());
        for (glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
            m.positions.push_back((f[0] + f[1] * c.x + f[2] * c.y) * 0.5f);
            m.normals.push_back(f[0]);
            m.uvs.push_back((c + 1.0f) * 0.5f);
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return m;
}

struct Bench {
    engine::DesktopWindow window;
    engine::Renderer renderer;
    std::vector<Mesh> meshes;
    engine::DrawList list;
    bool ok = false;

    Bench() {
        engine::Log::SetQuiet(true);
        engine::WindowOptions options;
        options.fitToDisplay = false;  // the measured size is the reference size
        ok = window.Open(options) && renderer.Initialise();
        engine::Log::SetQuiet(false);
        if (!ok) return;
        Build();
    }

    void Build() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        meshes.push_back(Box());
        meshes.push_back(Sphere(16, 12, 0.0f, rng));
        for (int i = 0; i < 8; ++i) meshes.push_back(Sphere(10, 8, 0.15f, rng));
        engine::Bitmap checker(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                checker.Set(x, y, ((x + y) & 1) ? glm::u8vec4(255) : glm::u8vec4(90, 90, 90, 255));
        const engine::TextureId tex = renderer.CreateTexture(checker, {}, "checker");

        list.camera = engine::CameraView::Perspective({0, 6, -8}, {0, 0, 12}, {0, 1, 0}, 60.0f,
                                                      720.0f / 1280.0f, 0.3f, 200.0f);
        // A level's worth of props along the course: ground tiles, walls, enemies, debris.
        for (int k = 0; k < 500; ++k) {
            engine::MeshDraw d;
            const Mesh& m = meshes[k % 10 == 0 ? 1 : (k % 3 == 0 ? 0 : size_t(2 + k % 8))];
            d.geometry = m.Geometry();
            d.material.colour = {unit(rng), unit(rng), unit(rng), 1.0f};
            d.material.lit = k % 5 != 0;
            d.material.texture = k % 10 == 3 ? tex : 0;
            if (k % 20 == 7) d.material.transparent = true, d.material.colour.a = 0.5f;
            const glm::vec3 at{unit(rng) * 14.0f - 7.0f, unit(rng) * 2.0f, unit(rng) * 60.0f};
            d.model =
                glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), at), unit(rng) * 6.28f, {0, 1, 0}),
                           glm::vec3(0.4f + unit(rng) * 0.8f));
            list.AddMesh(d);
        }
        for (int l = 0; l < 20; ++l) {
            std::vector<glm::vec3> pts;
            for (int i = 0; i < 24; ++i)
                pts.push_back(
                    {float(l) - 10.0f + std::sin(float(i) * 0.5f), 0.5f + float(i) * 0.2f, 4.0f + float(i)});
            engine::LineDraw style;
            style.startWidth = 0.08f;
            style.endWidth = 0.02f;
            style.startColour = {1, 1, 0.3f, 1};
            style.endColour = {1, 0.3f, 0.1f, 0.4f};
            list.AddLine(pts, style);
        }
        for (int r = 0; r < 5; ++r) {
            std::vector<engine::Particle> ps(100);
            for (engine::Particle& p : ps) {
                p.position = {unit(rng) * 8.0f - 4.0f, unit(rng) * 4.0f,
                              5.0f + float(r) * 6.0f + unit(rng) * 3.0f};
                p.size = 0.2f + unit(rng) * 0.4f;
                p.colour = {1, 0.5f + unit(rng) * 0.5f, 0.2f, 0.8f};
                p.rotation = unit(rng) * 360.0f;
            }
            list.AddParticles(ps, 0, r % 2 ? engine::ParticleBlend::Additive : engine::ParticleBlend::Alpha);
        }
        BuildCanvas(tex);
    }

    // The in-game canvas at its busiest: HUD bars, buttons, a tip, the ink gauge, a shop grid.
    void BuildCanvas(engine::TextureId tex) {
        engine::UiQuad top;
        top.min = {0, 1160};
        top.max = {720, 1280};
        top.colour = {0, 0, 0, 0.4f};
        list.AddUiQuad(top);
        engine::UiQuad bar = top;
        bar.min = {160, 1200};
        bar.max = {560, 1230};
        bar.colour = {0.3f, 0.9f, 0.3f, 1};
        bar.fill = engine::FillMethod::Horizontal;
        bar.fillAmount = 0.65f;
        list.AddUiQuad(bar);
        for (int i = 0; i < 24; ++i) {
            engine::UiQuad cell;
            cell.min = {40.0f + float(i % 4) * 165.0f, 300.0f + float(i / 4) * 120.0f};
            cell.max = cell.min + glm::vec2(150, 105);
            cell.colour = {1, 1, 1, 0.9f};
            cell.texture = i % 3 == 0 ? tex : 0;
            list.AddUiQuad(cell);
            engine::UiText price;
            price.text = i % 2 ? "1000" : "<color=#FFD700>解锁</color>";
            price.min = cell.min;
            price.max = {cell.max.x, cell.min.y + 40};
            price.fontSize = 28;
            price.colour = {0.1f, 0.1f, 0.1f, 1};
            price.horizontal = engine::TextAlign::Centre;
            list.AddUiText(price);
        }
        for (int i = 0; i < 4; ++i) {
            engine::UiQuad cooldown;
            cooldown.min = {60.0f + float(i) * 160.0f, 80};
            cooldown.max = cooldown.min + glm::vec2(120, 120);
            cooldown.colour = {0.2f, 0.6f, 1, 0.9f};
            cooldown.fill = engine::FillMethod::Radial360;
            cooldown.fillAmount = 0.2f + 0.2f * float(i);
            list.AddUiQuad(cooldown);
        }
        engine::UiText tip;
        tip.text = "<b>墨水不足</b>，请观看视频获得更多墨水。Watch a video for more ink!";
        tip.min = {60, 1000};
        tip.max = {660, 1120};
        tip.fontSize = 34;
        tip.horizontal = engine::TextAlign::Centre;
        list.AddUiText(tip);
        engine::UiText coins;
        coins.text = "12.5K";
        coins.min = {560, 1180};
        coins.max = {710, 1250};
        coins.fontSize = 40;
        coins.horizontal = engine::TextAlign::End;
        list.AddUiText(coins);
        engine::UiText level;
        level.text = "第 37 关";
        level.min = {10, 1180};
        level.max = {200, 1250};
        level.fontSize = 40;
        list.AddUiText(level);
    }
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

void Report(benchmark::State& state, const engine::RenderStats& s) {
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["mesh_batches"] = s.meshBatches;
    state.counters["meshes_culled"] = s.meshesCulled;
    state.counters["triangles"] = s.triangles;
    state.counters["glyphs"] = s.textGlyphs;
}

// Our CPU time per frame: culling, sorting and batching 500 meshes, ribbons, particle instances,
// canvas geometry and text layout. No GL call is made here.
void BM_PrepareCpuPerFrame(benchmark::State& state) {
    Bench& b = Shared();
    if (!b.ok) {
        state.SkipWithError(
            "no display or no OpenGL 3.3: run under xvfb-run -a -s \"-screen 0 1280x1400x24\"");
        return;
    }
    const engine::FrameTarget target = b.window.Target();
    b.renderer.Render(b.list, target);  // warm: uploads, glyphs
    glFinish();
    for (auto _ : state) b.renderer.Prepare(b.list, target);
    state.counters["mesh_draws"] = b.renderer.Stats().meshDraws;
    state.counters["meshes_culled"] = b.renderer.Stats().meshesCulled;
}
BENCHMARK(BM_PrepareCpuPerFrame)->Unit(benchmark::kMillisecond);

// Prepare plus every GL call, on the calling thread. With Mesa's software renderer this also
// holds its vertex shading, clipping and binning, which a GPU would do; the rasteriser threads
// drain outside the timed part.
void BM_RenderCpuPerFrame(benchmark::State& state) {
    Bench& b = Shared();
    if (!b.ok) {
        state.SkipWithError(
            "no display or no OpenGL 3.3: run under xvfb-run -a -s \"-screen 0 1280x1400x24\"");
        return;
    }
    const engine::FrameTarget target = b.window.Target();
    b.renderer.Render(b.list, target);  // warm: uploads, glyphs
    glFinish();
    for (auto _ : state) {
        b.renderer.Render(b.list, target);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    Report(state, b.renderer.Stats());
}
BENCHMARK(BM_RenderCpuPerFrame)->Unit(benchmark::kMillisecond);

// Whole frames shown in the window, rasterisation and swap included.
void BM_FramesPerSecond(benchmark::State& state) {
    Bench& b = Shared();
    if (!b.ok) {
        state.SkipWithError(
            "no display or no OpenGL 3.3: run under xvfb-run -a -s \"-screen 0 1280x1400x24\"");
        return;
    }
    const engine::FrameTarget target = b.window.Target();
    for (auto _ : state) {
        b.renderer.Render(b.list, target);
        b.window.Present();
    }
    glFinish();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    Report(state, b.renderer.Stats());
}
BENCHMARK(BM_FramesPerSecond)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The scene above as a level holds it: 500 entities with a mesh filter and renderer (every tenth
// a sliced piece with its cut face as a second sub-mesh), 20 line renderers, 5 particle systems
// of 100 particles, and a canvas of 30 images and 27 labels.
struct SceneBench {
    engine::World world;
    std::vector<std::shared_ptr<engine::Mesh>> meshes, pieces;
    engine::SceneRenderer scene;
    engine::DrawList list;

    SceneBench() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<Mesh> shapes{Box(), Sphere(16, 12, 0.0f, rng)};
        for (int i = 0; i < 8; ++i) shapes.push_back(Sphere(10, 8, 0.15f, rng));
        for (const Mesh& m : shapes) {
            auto mesh = std::make_shared<engine::Mesh>();
            mesh->vertices = m.positions;
            mesh->normals = m.normals;
            mesh->uv = m.uvs;
            mesh->subMeshes = {{m.indices}};
            meshes.push_back(mesh);
            // The same shape sliced: its last sixth of triangles stands for the cut face.
            auto piece = std::make_shared<engine::Mesh>(*mesh);
            const auto split = std::ptrdiff_t(m.indices.size() / 18 * 15);
            piece->subMeshes = {{{m.indices.begin(), m.indices.begin() + split}},
                                {{m.indices.begin() + split, m.indices.end()}}};
            pieces.push_back(piece);
        }
        std::vector<std::shared_ptr<engine::Material>> materials;
        for (int i = 0; i < 16; ++i)
            materials.push_back(engine::Material::Create(
                "m" + std::to_string(i), {unit(rng), unit(rng), unit(rng), i % 8 == 7 ? 0.5f : 1.0f}));
        const auto cut = engine::Material::Create("cut", {1, 0.8f, 0.6f, 1});

        engine::Entity* camera = world.CreateEntity("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform.SetPosition({0, 6, -8});
        camera->transform.LookAt({0, 0, 12});
        camera->AddComponent<engine::Camera>();
        engine::Entity* level = world.CreateEntity("Level");
        for (int k = 0; k < 500; ++k) {
            engine::Entity* e = world.CreateEntity("Prop" + std::to_string(k), level);
            e->transform.SetPosition({unit(rng) * 14.0f - 7.0f, unit(rng) * 2.0f, unit(rng) * 60.0f});
            e->transform.SetLocalScale(glm::vec3(0.4f + unit(rng) * 0.8f));
            e->AddComponent<engine::MeshFilter>()->SetMesh(
                k % 10 == 0 ? pieces[size_t(k / 10) % pieces.size()] : meshes[size_t(k) % meshes.size()]);
            const auto& material = materials[size_t(k) % materials.size()];
            e->AddComponent<engine::MeshRenderer>()->SetMaterials(k % 10 == 0 ? std::vector{material, cut}
                                                                              : std::vector{material});
        }
        for (int l = 0; l < 20; ++l) {
            std::vector<glm::vec3> pts;
            for (int i = 0; i < 24; ++i)
                pts.push_back(
                    {float(l) - 10.0f + std::sin(float(i) * 0.5f), 0.5f + float(i) * 0.2f, 4.0f + float(i)});
            world.CreateEntity("Rope" + std::to_string(l))
                ->AddComponent<engine::LineRenderer>()
                ->SetPositions(pts);
        }
        for (int r = 0; r < 5; ++r) {
            engine::Entity* e = world.CreateEntity("Sparks" + std::to_string(r));
            e->transform.SetPosition({0, 1, 5.0f + float(r) * 6.0f});
            auto* ps = e->AddComponent<engine::ParticleSystem>();
            ps->playOnAwake = false;
            ps->shapeRadius = 3;
            ps->Emit(100);
        }
        engine::Entity* canvas = world.CreateEntity("Canvas");
        canvas->AddComponent<engine::Canvas>();
        auto element = [&](glm::vec2 at, glm::vec2 size) {
            engine::Entity* e = world.CreateEntity("Element", canvas);
            auto* rt = e->AddComponent<engine::RectTransform>();
            rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
            rt->anchoredPosition = at;
            rt->sizeDelta = size;
            return e;
        };
        for (int i = 0; i < 30; ++i) {
            engine::Entity* cell =
                element({40.0f + float(i % 4) * 165.0f, 200.0f + float(i / 4) * 120.0f}, {150, 105});
            auto* image = cell->AddComponent<engine::Image>();
            if (i % 5 == 0) {
                image->type = engine::Image::Type::Filled;
                image->SetFillAmount(0.6f);
            }
            if (i < 27) {
                engine::Entity* label = world.CreateEntity("Price", cell);
                label->AddComponent<engine::Text>()->text = i % 2 ? "1000" : "<color=#FFD700>解锁</color>";
            }
        }
        world.Frame(1.0f / 30.0f);
    }
};

// What the scene side costs a frame: walking the world for the camera, 500 mesh renderers (550
// draws), lines, particles and the canvas into a DrawList. Headless: no GL is involved.
void BM_SceneRendererBuild(benchmark::State& state) {
    static SceneBench b;
    for (auto _ : state) {
        b.scene.Build(b.world, b.list);
        benchmark::DoNotOptimize(b.list.meshes.data());
    }
    state.counters["mesh_draws"] = double(b.list.meshes.size());
    state.counters["ui_items"] = double(b.list.uiOrder.size());
    state.counters["particles"] = double(b.list.particles.size());
}
BENCHMARK(BM_SceneRendererBuild)->Unit(benchmark::kMicrosecond);

// The heaviest level as the game shows it: the level template with most draws, the player and the
// level palettes, seen by the in-game camera's framing (20 units away, 55 degrees down), drawn in
// the window with the key light's shadows off (0) and on (1) in one run.
struct LevelBench {
    engine::World world;
    engine::SceneRenderer scene;
    engine::DrawList list;
    engine::SceneLighting* lighting = nullptr;
    int level = 0;

    LevelBench() {
        engine::Log::SetQuiet(true);
        size_t most = 0;
        for (int n = 1; n <= 188; ++n) {
            engine::World probe;
            if (!Populate(probe, n)) continue;
            engine::DrawList l;
            engine::SceneRenderer s;
            s.Build(probe, l);
            if (l.meshes.size() > most) most = l.meshes.size(), level = n;
        }
        if (level) Populate(world, level);
        engine::Log::SetQuiet(false);
        for (engine::SceneLighting* l : world.FindObjectsOfType<engine::SceneLighting>())
            if (!lighting) lighting = l;
    }
    static bool Populate(engine::World& w, int n) {
        const auto tpl = engine::Template::Load("Levels/Level" + std::to_string(n));
        const auto player = engine::Template::Load("Player/Player");
        const auto looks = engine::Template::Load("Looks/LevelLooks");
        if (!tpl || !player || !looks) return false;
        w.Instantiate(tpl.get());
        w.Instantiate(player.get());
        w.Instantiate(looks.get());
        engine::Entity* camera = w.CreateEntity("Main Camera");
        camera->SetTag("MainCamera");
        camera->transform.SetEulerAngles({55, 0, 0});
        camera->transform.SetPosition(glm::vec3(0, 1, 3) - camera->transform.Forward() * 20.0f);
        camera->AddComponent<engine::Camera>()->fieldOfView = 50;
        w.Frame(1.0f / 30.0f);
        return true;
    }
};

LevelBench& SharedLevel() {
    static LevelBench b;
    return b;
}

// The heaviest level with its shadows as the benchmark's argument asks (0 off, 1 on), or nullptr
// (the benchmark skipped, saying why) without a window or a level.
LevelBench* LevelFor(benchmark::State& state) {
    if (!Shared().ok) {
        state.SkipWithError(
            "no display or no OpenGL 3.3: run under xvfb-run -a -s \"-screen 0 1280x1400x24\"");
        return nullptr;
    }
    LevelBench& l = SharedLevel();
    if (!l.lighting) {
        state.SkipWithError("no level with its palettes could be loaded");
        return nullptr;
    }
    l.lighting->shadows = state.range(0) != 0;
    return &l;
}

// The window's scene build alone for the heaviest level, the full player template (every skin and
// sword it carries, most of them hidden) included: the walk of the world into the draw list that
// each frame starts with (aim: 0.15 ms). Argument 1 adds the game's canvas (every panel of the
// game's UI, most of them hidden), as the game's own scene holds it. Headless: no window is needed.
struct LevelWithCanvas {
    engine::World world;
    engine::SceneRenderer scene;
    engine::DrawList list;
    bool ok = false;
    explicit LevelWithCanvas(int level) {
        const auto canvas = engine::Template::Load("UI/GameCanvas");
        engine::Log::SetQuiet(true);
        if (canvas && level && LevelBench::Populate(world, level)) {
            world.Instantiate(canvas.get());
            world.Frame(1.0f / 30.0f);
            ok = true;
        }
        engine::Log::SetQuiet(false);
    }
};

void BM_LevelSceneBuild(benchmark::State& state) {
    LevelBench& l = SharedLevel();
    if (!l.lighting) {
        state.SkipWithError("no level with its palettes could be loaded");
        return;
    }
    engine::World* world = &l.world;
    engine::SceneRenderer* scene = &l.scene;
    engine::DrawList* list = &l.list;
    std::unique_ptr<LevelWithCanvas> withCanvas;
    if (state.range(0) == 1) {
        withCanvas = std::make_unique<LevelWithCanvas>(l.level);
        if (!withCanvas->ok) {
            state.SkipWithError("the game's canvas cannot be loaded");
            return;
        }
        world = &withCanvas->world;
        scene = &withCanvas->scene;
        list = &withCanvas->list;
    }
    for (auto _ : state) {
        scene->Build(*world, *list);
        benchmark::DoNotOptimize(list->meshes.data());
    }
    state.counters["level"] = l.level;
    state.counters["mesh_draws"] = double(list->meshes.size());
    state.counters["ui_items"] = double(list->uiOrder.size());
}
BENCHMARK(BM_LevelSceneBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The engine's own CPU per frame for the heaviest level: the scene walk into the draw list and the
// renderer's Prepare (culling, sorting and batching the view's meshes and the shadow casters).
// No GL call is timed: what Mesa's software renderer does on this thread is in the frame rate.
void BM_LevelCpuPerFrame(benchmark::State& state) {
    LevelBench* level = LevelFor(state);
    if (!level) return;
    Bench& b = Shared();
    LevelBench& l = *level;
    const engine::FrameTarget target = b.window.Target();
    l.scene.Build(l.world, l.list);
    b.renderer.Render(l.list, target);  // warm: uploads
    glFinish();
    for (auto _ : state) {
        l.scene.Build(l.world, l.list);
        b.renderer.Prepare(l.list, target);
    }
    state.counters["level"] = l.level;
    state.counters["mesh_draws"] = b.renderer.Stats().meshDraws;
    state.counters["shadow_casters"] = b.renderer.Stats().shadowCasters;
    Report(state, b.renderer.Stats());
}
BENCHMARK(BM_LevelCpuPerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Whole frames of the heaviest level shown in the window, unpaced: rasterisation and swap included.
void BM_LevelFramesPerSecond(benchmark::State& state) {
    LevelBench* level = LevelFor(state);
    if (!level) return;
    Bench& b = Shared();
    LevelBench& l = *level;
    const engine::FrameTarget target = b.window.Target();
    for (auto _ : state) {
        l.scene.Build(l.world, l.list);
        b.renderer.Render(l.list, target);
        b.window.Present();
    }
    glFinish();
    state.counters["level"] = l.level;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    Report(state, b.renderer.Stats());
}
BENCHMARK(BM_LevelFramesPerSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
