// Cost of one limb cut of a six-part character (torso, head, two arms, two legs) through the
// waist: baking and classifying the parts, splitting the crossed ones, and building the pieces'
// meshes, renderers, hull colliders and bodies in a live world. Parts are cubes (12 triangles),
// spheres (the "sphere" primitive), or cubes with a sphere head as in the enemy templates; the cut
// makes either two rigid halves or loose parts.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/geometry/Primitives.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/slicing/LimbPart.h"
#include "engine/slicing/LimbRagdoll.h"
#include "engine/slicing/LimbSliceable.h"

namespace {

using namespace engine;

enum class Shapes { Cubes, Spheres, SphereHead };

Entity* Character(World& world, Shapes shapes, bool ragdoll) {
    static const auto cube = MakePrimitive("cube"), sphere = MakePrimitive("sphere");
    Entity* root = world.CreateEntity("Runner");
    root->AddComponent<BoxCollider>()->size = vec3(1.1f, 2.1f, 0.6f);
    root->AddComponent<Rigidbody>()->isKinematic = true;
    root->AddComponent<LimbSliceable>();
    if (ragdoll) root->AddComponent<LimbRagdoll>();
    auto part = [&](const char* name, Entity* parent, vec3 position, vec3 scale) {
        Entity* e = world.CreateEntity(name, parent);
        e->transform.SetLocalPosition(position);
        e->transform.SetLocalScale(scale);
        const bool round =
            shapes == Shapes::Spheres || (shapes == Shapes::SphereHead && std::string(name) == "Head");
        e->AddComponent<MeshFilter>()->SetMesh(round ? sphere : cube);
        e->AddComponent<MeshRenderer>();
        e->AddComponent<LimbPart>();
        return e;
    };
    Entity* body = part("Body", root, vec3(0, 1.1f, 0), vec3(0.7f, 0.8f, 0.45f));
    part("Head", body, vec3(0, 0.85f, 0), vec3(0.7f, 0.75f, 1.1f));
    part("ArmL", body, vec3(-0.65f, 0.1f, 0), vec3(0.25f, 0.8f, 0.5f));
    part("ArmR", body, vec3(0.65f, 0.1f, 0), vec3(0.25f, 0.8f, 0.5f));
    part("LegL", root, vec3(-0.2f, 0.35f, 0), vec3(0.28f, 0.7f, 0.35f));
    part("LegR", root, vec3(0.2f, 0.35f, 0), vec3(0.28f, 0.7f, 0.35f));
    return root;
}

void BM_LimbCut(benchmark::State& state) {
    World world;
    const auto shapes = static_cast<Shapes>(state.range(0));
    const bool ragdoll = state.range(1) != 0;
    size_t pieces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Entity* character = Character(world, shapes, ragdoll);
        state.ResumeTiming();
        std::vector<Entity*> made = character->GetComponent<LimbSliceable>()->Cut(
            vec3(0, 1.15f, 0), glm::normalize(vec3(0.2f, 1, 0.1f)));
        state.PauseTiming();
        pieces = made.size();
        for (Entity* e : made) world.DestroyImmediate(e);
        world.DestroyImmediate(character);
        state.ResumeTiming();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_LimbCut)
    ->ArgNames({"shapes", "ragdoll"})  // shapes: 0 cubes, 1 spheres, 2 cubes with a sphere head
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
