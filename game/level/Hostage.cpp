#include "game/level/Hostage.h"

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameManager.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(Hostage);

void Hostage::Fields(FieldVisitor& v) {
    v("gm", gm);
    v("anim", anim);
    v("isDie", isDie);
    v("isSave", isSave);
}

void Hostage::Start() {
    gm = GetWorld().FindObjectOfType<GameManager>();
    isSave = false;
}

void Hostage::DieNotWithSlice() {
    if (isSave) return;
    if (anim) anim->SetEnabled(false);
    isDie = true;
    Entity* self = GetEntity();
    for (Rigidbody* rb : self->GetComponentsInChildren<Rigidbody>()) rb->isKinematic = false;
    if (auto* rb = self->GetComponent<Rigidbody>()) Destroy(rb);
    if (auto* col = self->GetComponent<Collider>()) Destroy(col);
    GameManager* g = gm.Get();
    if (g && !g->gameLose) g->StartCoroutine(g->HostageKilled());
}

}  // namespace game
