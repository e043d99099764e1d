#include "game/player/SliceDetection.h"

#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/slicing/LimbSliceEdge.h"
#include "engine/slicing/LimbSliceable.h"
#include "game/effects/DebrisFade.h"
#include "game/effects/GameSounds.h"
#include "game/effects/PunchScale.h"
#include "game/enemies/RobotController.h"
#include "game/level/Hostage.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameDate.h"
#include "game/stage/GameState.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(SliceDetection);

namespace {
const bool kLimbWired = [] {
    SliceDetection::WireLimbSlicer();
    return true;
}();
}  // namespace

void SliceDetection::Fields(FieldVisitor& v) {
    v("player", player);
    v("lastTimeDetection", lastTimeDetection);
    v("swordNumber", swordNumber);
}

void SliceDetection::Start() {
    player = GetEntity()->GetComponentInParent<PlayerController>(true);
}

void SliceDetection::OnTriggerEnter(Collider* other) {
    if (!other) return;
    Ref<Entity> touched(other->GetEntity());
    const float now = GetWorld().time.time;
    if (now > lastTimeDetection + kCoolDown) {
        PlayerController* p = player.Get();
        if (p && !p->isDie) {
            p->Slice(swordNumber);
            // The cut may have switched the touched object off or removed it: its first collider
            // is read afterwards, where the cut left it.
            const vec3 edgePos = GetTransform().Position();
            vec3 at = edgePos;
            if (Entity* e = touched.Get())
                if (const Collider* first = e->GetComponent<Collider>())
                    at = first->ClosestPointOnBounds(edgePos);
            PlayHitFeedback(*GetEntity(), p, at);
        }
        lastTimeDetection = now;
    }
    Entity* e = touched.Get();
    if (!e) return;
    // Hostages and robots do not wait for the cool-down: any touch of the blade kills them.
    if (auto* hostage = e->GetComponentInParent<Hostage>(); hostage && !hostage->isDie) hostage->DieNotWithSlice();
    if (!touched) return;
    if (auto* robot = e->GetComponentInParent<RobotController>(); robot && !robot->isDie) robot->Die();
}

void SliceDetection::PlayHitFeedback(Entity& edge, PlayerController* owner, vec3 at) {
    // Cuts come in quick runs: each punch settles on the holder's resting scale.
    if (Entity* parent = edge.Parent()) PunchScaleAtRest(parent, vec3(0.5f), 1, false);
    sounds::Play(sounds::kHit);
    GameState* g = owner ? owner->gm.Get() : nullptr;
    if (!g) g = GameDate::CurrentGame();
    const Template* fx = g ? g->hitParticleSword.Get() : nullptr;
    if (!fx) return;
    const Entity* proto = fx->Root();
    edge.GetWorld()->Instantiate(fx, at, proto ? proto->transform.LocalRotation() : quat(1, 0, 0, 0));
}

void SliceDetection::WireLimbSlicer() {
    LimbSliceEdge::SetOwnerType<PlayerController>();
    LimbSliceEdge::SetHitHook([](LimbSliceEdge& edge, Entity&, vec3 closestPoint) {
        PlayHitFeedback(*edge.GetEntity(), dynamic_cast<PlayerController*>(edge.player.Get()), closestPoint);
    });
    // Limbs lie where they land for a while, then sink away like the other cut pieces.
    LimbSliceable::SetPieceHook([](Entity& piece) { DebrisFade::AddTo(piece); });
}

}  // namespace game
