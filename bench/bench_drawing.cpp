// The drawn weapon's two costs: OK turning a 1,000-point stroke into a tube with an 8-child ring
// (the whole RopeSolver::Init call; aim under 5 ms so OK never drops a frame), and a frame of
// drawing while the stroke grows by 20 points a frame (pointer event, the canvas's step rule,
// the line's new points, and the frame's draw list built with the growing line in it).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/camera/Camera.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/effects/LineRenderer.h"
#include "engine/input/Input.h"
#include "engine/render/DrawList.h"
#include "engine/render/SceneRenderer.h"
#include "game/drawing/DrawingArea.h"
#include "game/drawing/RopeSolver.h"
#include "game/stage/GameDate.h"

namespace {

using namespace engine;

std::shared_ptr<Template> Ring(int k, float radius) {
    auto tpl = std::make_shared<Template>();
    tpl->path = "bench/Ring";
    auto root = std::make_unique<Entity>("Ring");
    for (int i = 0; i < k; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(k);
        auto child = std::make_unique<Entity>("V");
        child->transform.SetLocalPosition(vec3(radius * std::cos(a), radius * std::sin(a), 0));
        root->AdoptChild(std::move(child));
    }
    tpl->roots.push_back(std::move(root));
    return tpl;
}

// A wavy stroke of `n` points 0.05 apart, as the canvas spaces them.
std::vector<vec3> Stroke(int n) {
    std::vector<vec3> points;
    points.reserve(static_cast<size_t>(n));
    vec3 p(0);
    for (int i = 0; i < n; ++i) {
        points.push_back(p);
        const float a = 0.02f * static_cast<float>(i);
        p += 0.05f * vec3(std::cos(std::sin(a) * 1.2f), std::sin(std::sin(a) * 1.2f), 0);
    }
    return points;
}

void BM_TubeFromStroke(benchmark::State& state) {
    game::GameDate::Reset();
    World world;
    auto* solver = world.CreateEntity("HomeMadeWeaponManager")->AddComponent<game::RopeSolver>();
    solver->ringTemplate = Asset<Template>(Ring(8, 0.04f));
    world.Frame(1 / 30.f);
    const std::vector<vec3> stroke = Stroke(static_cast<int>(state.range(0)));
    auto material = Material::Create("Ink", {0.7f, 0.75f, 0.8f, 1});
    size_t triangles = 0;
    for (auto _ : state) {
        solver->Init(stroke, material);
        state.PauseTiming();
        triangles = solver->triangles.size() / 3;
        // Start every build from an empty weapon, and let the frame free what the build left.
        if (Entity* weapon = game::GameDate::homeMadeWeapon.Get()) world.Destroy(weapon);
        game::GameDate::homeMadeWeapon.Reset();
        world.Frame(1 / 30.f);
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    game::GameDate::Reset();
}
BENCHMARK(BM_TubeFromStroke)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DrawingFrame(benchmark::State& state) {
    game::GameDate::Reset();
    Input::Reset();
    World world;
    Entity* camEntity = world.CreateEntity("PreviewCamera");
    camEntity->transform.SetPosition(vec3(0, 0, -92.66f));
    auto* cam = camEntity->AddComponent<Camera>();
    cam->fieldOfView = 2;
    cam->nearClipPlane = 80;
    cam->farClipPlane = 100;
    auto* area = world.CreateEntity("Area")->AddComponent<game::DrawingArea>();
    area->_drawPreviewCamera = cam;
    area->_drawPreview = world.CreateEntity("DrawPreview");
    for (int i = 0; i < 8; ++i) {
        auto* line = world.CreateEntity("Ink", area->_drawPreview.Get())->AddComponent<LineRenderer>();
        line->SetWidth(0.08f);
        area->listLineColor.emplace_back(line);
    }
    area->inkMax = 1e9f;  // the ink never runs out: every frame draws
    world.Frame(1 / 30.f);
    SceneRenderer scene;
    DrawList list;
    // One world unit is 400 canvas pixels here: 1.05 units a frame is 21 steps of 0.05, the first
    // repeating the stroke's last point, so 20 new points a frame.
    const float pixelsPerFrame = 420;
    int frame = 0;
    size_t points = 0, frames = 0, grown = 0;
    for (auto _ : state) {
        if (frame % 100 == 0) {
            state.PauseTiming();
            area->DrawOnMouseUp();
            area->ResetLine();
            world.Frame(1 / 30.f);
            area->DrawOnMouseDown();
            Input::QueuePointer({PointerPhase::Down, {0, 640}, 0});
            world.Frame(1 / 30.f);
            frame = 1;
            state.ResumeTiming();
        }
        // Back and forth across the canvas, so the stroke keeps growing without leaving it.
        const float x = static_cast<float>(frame % 2) * pixelsPerFrame + 160;
        Input::QueuePointer({PointerPhase::Move, {x, 640 + 0.5f * static_cast<float>(frame)}, 0});
        const size_t before = area->_curLinePoints_forPiece.size();
        world.Frame(1 / 30.f);
        scene.Build(world, list);
        points = area->_curLinePoints_forPiece.size();
        grown += points - before;
        ++frames;
        ++frame;
    }
    state.counters["points_at_end"] = static_cast<double>(points);
    state.counters["points_per_frame"] = frames ? static_cast<double>(grown) / static_cast<double>(frames) : 0;
    game::GameDate::Reset();
    Input::Reset();
}
BENCHMARK(BM_DrawingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
