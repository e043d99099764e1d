#include "game/enemies/BilletFollow.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "game/enemies/BilletEnnemy.h"
#include "game/stage/GameState.h"
#include "game/stage/Teardown.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(BilletFollow);

void BilletFollow::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("billetTransformToFollow", billetTransformToFollow);
    v("gm", gm);
}

void BilletFollow::Start() {
    gm = GetWorld().FindObjectOfType<GameState>();
    Follow();
}

void BilletFollow::Update() { Follow(); }

void BilletFollow::Follow() {
    Entity* followed = billetTransformToFollow.Get();
    if (!followed) return;
    Transform& self = GetTransform();
    self.SetPosition(followed->transform.Position());
    self.SetRotation(followed->transform.Rotation());
}

void BilletFollow::OnDisable() {
    // The mesh slicer switches off what it cuts rather than destroying it: a body switched off
    // itself, in play, has been cut apart. One switched off with its parent, or on its way out,
    // is not (its destruction is told by OnDestroy).
    Entity* self = GetEntity();
    if (!Started() || self->PendingDestroy() || self->ActiveSelf()) return;
    BodyEnded();
}

void BilletFollow::OnDestroy() { BodyEnded(); }

void BilletFollow::BodyEnded() {
    if (ended_) return;
    GameState* g = gm.Get();
    if (!g || Teardown(*this, g)) return;
    Entity* followed = billetTransformToFollow.Get();
    if (!followed) return;
    ended_ = true;
    if (auto* enemy = followed->GetComponentInParent<BilletEnnemy>(true)) enemy->DieSliceBillet();
}

}  // namespace game
