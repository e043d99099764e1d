#include "game/player/FxInstantiateAfterSlice.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/effects/GameSounds.h"
#include "game/enemies/EnnemyController.h"
#include "game/player/PlayerController.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(FxInstantiateAfterSlice);

namespace {
// Lifts the blast's push so bodies fly up and out rather than along the floor.
constexpr float kUpwardsModifier = 10;
}  // namespace

void FxInstantiateAfterSlice::Fields(FieldVisitor& v) {
    v("delay", delay);
    v("fxChild", fxChild);
    v("radius", radius);
    v("power", power);
}

void FxInstantiateAfterSlice::Start() {
    StartCoroutine(LaunchFx());
}

Routine FxInstantiateAfterSlice::LaunchFx() {
    co_await WaitForSeconds(delay);
    if (Entity* fx = fxChild.Get()) fx->SetActive(true);
    sounds::Play(sounds::kExplosion);
    const vec3 c = GetTransform().Position();
    const auto found = Physics::OverlapSphere(c, radius, Physics::AllLayers());
    // Deaths below remove bodies and colliders: what the query found is held by safe references.
    std::vector<Ref<Collider>> colliders(found.begin(), found.end());
    for (const Ref<Collider>& ref : colliders) {
        Collider* col = ref.Get();
        if (!col) continue;
        Entity* owner = col->GetEntity();
        auto* rb = owner->GetComponent<Rigidbody>();
        if (!rb || owner->GetComponentInParent<PlayerController>(true)) continue;
        rb->SetConstraints(RigidbodyConstraints::None);
        rb->AddExplosionForce(power, c, radius, kUpwardsModifier, ForceMode::Acceleration);
        if (auto* enemy = owner->GetComponentInParent<EnnemyController>(true); enemy && !enemy->isDie)
            enemy->DieNotWithSlice();
    }
}

}  // namespace game
