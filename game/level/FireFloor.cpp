/*
 * Runs one timed burn: Start launches Burn, and its burning_ flag gates both the kill on entry and
 * the retry in FixedUpdate until the contacts, flames and collider are taken away.
 */
#include "game/level/FireFloor.h"

#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(FireFloor);

void FireFloor::Fields(FieldVisitor& v) { v("timeFire", timeFire); }

void FireFloor::Start() { StartCoroutine(Burn()); }

Routine FireFloor::Burn() {
    burning_ = true;
    const float size = Random::Range(1.f, 1.7f);
    Tween::Scale(GetEntity(), vec3(size), 0.5f);
    // The wait includes the half second of growth: with timeFire 3 the floor burns about 2.5
    // seconds at full size.
    co_await WaitForSeconds(timeFire);
    burning_ = false;
    contacts_.Clear();
    for (ParticleSystem* fire : GetEntity()->GetComponentsInChildren<ParticleSystem>()) fire->Stop();
    if (auto* box = GetEntity()->GetComponent<BoxCollider>()) {
        // Out of the world at once: a later step of this frame must not burn anyone.
        box->SetEnabled(false);
        GetWorld().Destroy(box);
    }
}

void FireFloor::OnTriggerEnter(Collider* other) {
    if (!burning_) return;
    contacts_.Enter(other);
    KillByHazard(other);
}

// Not gated by burning_, so the list stays right.
void FireFloor::OnTriggerExit(Collider* other) { contacts_.Exit(other); }

void FireFloor::FixedUpdate() {
    if (burning_) contacts_.Stay();
}

}  // namespace game
