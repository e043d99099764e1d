/*
 * Counts living enemy colliders inside the area and shows the matching floor material. The trigger
 * calls change inside_ and enterEnemyNum together, and Update first lets ForgetGone clear out
 * entries that no longer count, then picks the material. An enemy with several colliders inside
 * counts once for each.
 */
#include "game/level/HostageSafeArea.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "game/enemies/EnnemyController.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(HostageSafeArea);

void HostageSafeArea::Fields(FieldVisitor& v) {
    v("safeMat", safeMat);
    v("danger", danger);
    v("enterEnemyNum", enterEnemyNum);
    v("safeMesh", safeMesh);
}

namespace {
bool IsEnemy(const Collider* c) {
    const EnnemyController* e = c ? c->GetEntity()->GetComponentInParent<EnnemyController>(true) : nullptr;
    return e && !e->isDie;
}
}  // namespace

void HostageSafeArea::ForgetGone() {
    const size_t before = inside_.size();
    std::erase_if(inside_, [](const Ref<Collider>& ref) {
        const Collider* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled() || c->PendingDestroy() || c->GetEntity()->PendingDestroy()) return true;
        // A corpse lying inside is no danger any more.
        const EnnemyController* e = c->GetEntity()->GetComponentInParent<EnnemyController>(true);
        return !e || e->isDie;
    });
    // The count falls by the number erased: three colliders, two of them on an enemy that has just
    // died, go from 3 to 1.
    enterEnemyNum -= static_cast<int>(before - inside_.size());
}

void HostageSafeArea::Update() {
    ForgetGone();
    MeshRenderer* floor = safeMesh.Get();
    if (!floor) return;
    const Asset<Material>& wanted = enterEnemyNum <= 0 ? safeMat : danger;
    Material* shown = floor->materials.empty() ? nullptr : floor->materials.front().Get();
    // Set only on a change, so the list is not replaced every frame.
    if (shown != wanted.Get()) floor->SetMaterials({wanted.Shared()});
}

void HostageSafeArea::OnTriggerEnter(Collider* other) {
    if (!IsEnemy(other)) return;
    ++enterEnemyNum;
    inside_.emplace_back(other);
}

void HostageSafeArea::OnTriggerExit(Collider* other) {
    // A dead enemy leaving is ignored here; ForgetGone has dropped it or will on the next Update.
    if (!IsEnemy(other)) return;
    auto it = std::find(inside_.begin(), inside_.end(), Ref<Collider>(other));
    if (it == inside_.end()) return;  // already let go when it went
    inside_.erase(it);
    --enterEnemyNum;
}

}  // namespace game
