#pragma once
// A small cuttable character laid out like the enemy templates (kinematic root with a box, parts
// with meshes, kinematic bone bodies and boxes) and a trigger edge, in a world stepping 0.02 s
// per frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/geometry/Primitives.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/slicing/LimbPart.h"
#include "engine/slicing/LimbRagdoll.h"
#include "engine/slicing/LimbSliceEdge.h"
#include "engine/slicing/LimbSliceable.h"

namespace engine::test {

// Counts its destroy handler into a counter owned by the test.
class DestroyCounter : public Component {
    STILLCUT_COMPONENT(DestroyCounter)
public:
    int* count = nullptr;
    void OnDestroy() override {
        if (count) ++*count;
    }
};

// Stands for the game's player type in the owner search.
class Wielder : public Component {
    STILLCUT_COMPONENT(Wielder)
};

struct HitRecord {
    std::string edge;
    std::string character;
    vec3 closest{0};
};

class LimbTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override {
        world.time.fixedDeltaTime = kStep;
        Physics::SetGravity(vec3(0, -9.81f, 0));
        LimbSliceEdge::SetHitHook([this](LimbSliceEdge& edge, Entity& character, vec3 closest) {
            hits.push_back({edge.GetEntity()->Name(), character.Name(), closest});
        });
        LimbSliceEdge::SetOwnerType<Wielder>();
        LimbSliceable::SetPieceHook(nullptr);  // a game's hook left by an earlier test
    }
    void TearDown() override {
        LimbSliceable::SetPieceHook(nullptr);
        LimbSliceEdge::SetHitHook(nullptr);
        LimbSliceEdge::SetOwnerFilter(nullptr);
    }

    Entity* Part(const std::string& name, Entity* parent, vec3 position, vec3 scale,
                 const char* mesh = "cube") {
        Entity* e = world.CreateEntity(name, parent);
        e->SetLayer(parent->Layer());
        e->transform.SetLocalPosition(position);
        e->transform.SetLocalScale(scale);
        e->AddComponent<MeshFilter>()->SetMesh(MakePrimitive(mesh));
        e->AddComponent<MeshRenderer>()->SetMaterials({skin});
        e->AddComponent<LimbPart>();
        e->AddComponent<BoxCollider>();
        e->AddComponent<Rigidbody>()->isKinematic = true;
        return e;
    }

    // Root at `position`; Body spans y 0.7..1.5 above it, the Head 1.52..2.12, the legs 0..0.7.
    Entity* Character(const std::string& name = "Runner", vec3 position = vec3(0)) {
        Entity* root = world.CreateEntity(name);
        root->SetLayer(10);
        root->transform.SetPosition(position);
        auto* box = root->AddComponent<BoxCollider>();
        box->center = vec3(0, 1.05f, 0);
        box->size = vec3(1.1f, 2.1f, 0.6f);
        root->AddComponent<Rigidbody>()->isKinematic = true;
        root->AddComponent<LimbSliceable>();
        root->AddComponent<DestroyCounter>()->count = &destroyed;
        Entity* body = Part("Body", root, vec3(0, 1.1f, 0), vec3(0.7f, 0.8f, 0.45f));
        Part("Head", body, vec3(0, 0.9f, 0), vec3(0.7f, 0.75f, 1.1f));
        Part("LegL", root, vec3(-0.2f, 0.35f, 0), vec3(0.28f, 0.7f, 0.35f));
        Part("LegR", root, vec3(0.2f, 0.35f, 0), vec3(0.28f, 0.7f, 0.35f));
        return root;
    }

    // A flat trigger blade 3 units long along Z, its up axis the plane normal, centred at `position`.
    Entity* Edge(vec3 position, quat rotation = quat(1, 0, 0, 0), Entity* parent = nullptr) {
        Entity* e = world.CreateEntity("Edge", parent);
        e->SetLayer(11);
        e->transform.SetPositionAndRotation(position, rotation);
        auto* box = e->AddComponent<BoxCollider>();
        box->size = vec3(0.2f, 0.02f, 3.0f);
        box->isTrigger = true;
        e->AddComponent<LimbSliceEdge>();
        return e;
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kStep);
    }

    // The root entities with a mesh that are not characters: the pieces.
    std::vector<Entity*> Pieces() {
        std::vector<Entity*> out;
        for (const auto& r : world.ActiveScene().Roots())
            if (r->GetComponent<MeshFilter>() && !r->GetComponent<LimbSliceable>()) out.push_back(r.get());
        return out;
    }

    World world;
    std::shared_ptr<Material> skin = Material::Create("Skin", vec4(0.9f, 0.7f, 0.6f, 1));
    std::vector<HitRecord> hits;
    int destroyed = 0;
};

}  // namespace engine::test
