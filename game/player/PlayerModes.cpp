// The fever and sonic modes of the player character. Both run on scaled time, so they only run
// down while the thumb drags. A mode may be started again while it runs (by code; the buttons do
// not): the values the first run found are kept and put back by the last run to end, so nothing
// drifts by multiplying and dividing.

#include <sstream>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "game/drawing/SwordMesh.h"
#include "game/effects/PunchScale.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameState.h"
#include "game/stage/GameUi.h"

namespace game {

using namespace engine;

namespace {
void Spawn(World& world, const Asset<Template>& fx, const vec3& at) {
    const Template* t = fx.Get();
    if (t && t->Root()) world.Instantiate(t, at, t->Root()->transform.Rotation());
}

std::string Number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Sets the weapon holder's scale and punches it; what still swings on it is finished first.
void ScaleHolder(Entity* holder, float scale) {
    if (!holder) return;
    Tween::KillAll(holder, true);
    holder->transform.SetLocalScale(vec3(scale));
    PunchScaleAtRest(holder, vec3(0.5f), 1);
}
}  // namespace

Routine PlayerController::FeverMode() {
    GameState* g = gm.Get();
    if (g && g->uiManager) g->uiManager->PlayFeverMode();
    feverMode = true;
    if (g) g->StartCoroutine(g->ZoomCam(25));
    if (g) Spawn(GetWorld(), g->lightningStrikeFx, GetTransform().Position());
    if (Entity* fx = lightningEffect.Get()) fx->SetActive(true);
    for (const Ref<SwordMesh>& ref : swordMesh) {
        SwordMesh* m = ref.Get();
        if (!m) continue;
        ScaleHolder(m->GetEntity()->Parent(), 2);
        if (g) Spawn(GetWorld(), g->hitParticleSword, m->GetTransform().Position());
    }
    if (feverRuns_++ == 0) feverSavedRangeCut_ = rangeCut;
    rangeCut = feverSavedRangeCut_;
    for (vec3& r : rangeCut) r *= 3;

    co_await WaitForSeconds(10);

    if (--feverRuns_ > 0) co_return;  // a later run still holds the mode
    g = gm.Get();
    if (g) g->StartCoroutine(g->ZoomCam(20));
    if (Entity* fx = lightningEffect.Get()) fx->SetActive(false);
    for (const Ref<SwordMesh>& ref : swordMesh)
        if (SwordMesh* m = ref.Get()) ScaleHolder(m->GetEntity()->Parent(), 1);
    rangeCut = feverSavedRangeCut_;
    feverMode = false;
}

Routine PlayerController::SonicMode() {
    sonicMode = true;
    if (ParticleSystem* trail = flyFX.Get()) trail->SetEmissionRateOverTime(10);
    if (sonicRuns_++ == 0) {
        sonicSavedSpeed_ = speed;
        sonicSavedRotationSpeed_ = rotationSpeed;
    }
    rotationSpeed = 20;
    speed = sonicSavedSpeed_ + 8;
    if (Entity* fx = lightningEffect.Get()) fx->SetActive(true);
    Log::Info("ok " + Number(speed));

    co_await WaitForSeconds(5);

    Log::Info("ok " + Number(speed));
    if (--sonicRuns_ > 0) co_return;
    if (ParticleSystem* trail = flyFX.Get()) trail->SetEmissionRateOverTime(0);
    sonicMode = false;
    speed = sonicSavedSpeed_;
    rotationSpeed = sonicSavedRotationSpeed_;
    if (Entity* fx = lightningEffect.Get()) fx->SetActive(false);
}

}  // namespace game
