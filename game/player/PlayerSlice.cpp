// The player's cut: what the weapon's edges split and what the pieces become.
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/geometry/EntitySlicer.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/effects/DebrisFade.h"
#include "game/effects/GameSounds.h"
#include "game/enemies/TurretParts.h"
#include "game/player/AddMassOnDestroy.h"
#include "game/player/FxWhenSlice.h"
#include "game/player/PlayerController.h"
#include "game/player/SetMaterialWhenCut.h"
#include "game/player/SliceDetection.h"
#include "game/projectiles/Missile.h"
#include "game/stage/GameDate.h"

namespace game {

using namespace engine;

namespace {
// Pieces big enough to be worth cutting again go to this layer.
constexpr int kLargePieceLayer = 9;
// Generic pieces smaller than this are left as the slicer made them: slivers with no physics.
constexpr float kSliverVolume = 0.15f;
// Grass pieces go to the large-piece layer above this fixed volume, whatever the player's setting.
constexpr float kGrassLargeVolume = 2;
constexpr float kBlastForce = 150;
constexpr float kBlastRadius = 20;
// Spin of a cut turret's lower half, radians per second: enough to tip even the flat base of a
// tank or a missile trap well over.
constexpr float kTurretToppleSpeed = 10;
}  // namespace

// Takes the edges of the first skin in `skinChose` that is active and stops there. The order in
// which they are found becomes the index that `swordNumber` refers to. With no skin shown the list
// stays empty, and Slice then reports the missing edge.
void PlayerController::RefreshCutPlane() {
    cutPlane.clear();
    for (const Ref<Entity>& skin : skinChose) {
        const Entity* shown = skin.Get();
        if (!shown || !shown->ActiveInHierarchy()) continue;
        for (SliceDetection* d : shown->GetComponentsInChildren<SliceDetection>()) cutPlane.emplace_back(d);
        return;
    }
}

void PlayerController::Slice(int swordNumber) {
    const bool known = swordNumber >= 0 && swordNumber < static_cast<int>(cutPlane.size());
    const SliceDetection* listed = known ? cutPlane[static_cast<size_t>(swordNumber)].Get() : nullptr;
    if (!listed || !listed->GetEntity()->ActiveInHierarchy()) RefreshCutPlane();
    const auto edges = static_cast<int>(cutPlane.size());
    const auto ranges = static_cast<int>(rangeCut.size());
    if (swordNumber < 0 || swordNumber >= edges || swordNumber >= ranges) {
        Log::Error("PlayerController on " + GetEntity()->Path() + ": no cutting edge " +
                   std::to_string(swordNumber) + " (" + std::to_string(edges) + " in cutPlane, " +
                   std::to_string(ranges) + " in rangeCut)");
        return;
    }
    SliceDetection* edge = cutPlane[static_cast<size_t>(swordNumber)].Get();
    if (!edge) return;
    const auto found =
        Physics::OverlapBox(edge->GetTransform().Position(), rangeCut[static_cast<size_t>(swordNumber)],
                            GetTransform().Rotation(), cuttableLayer);
    if (found.empty()) return;
    // Cutting creates and switches off entities: hold what the query found by safe references.
    std::vector<Ref<Collider>> colliders(found.begin(), found.end());
    bool cutSound = false;
    for (const Ref<Collider>& ref : colliders) {
        Collider* c = ref.Get();
        if (!c) continue;
        Entity* o = c->GetEntity();
        // An object with several colliders is reported once per collider; once cut, it is gone
        // from play and must not leave a second set of pieces.
        if (!o->ActiveInHierarchy()) continue;
        auto* own = o->GetComponent<SetMaterialWhenCut>();
        std::shared_ptr<Material> m = own ? own->matCut.Shared() : cutMaterial.Shared();
        const std::optional<SlicedHull> hull = SliceObject(swordNumber, o, m);
        if (!hull) {
            // A missile the blade cannot split still dies on it, whole.
            if (auto* missile = o->GetComponent<Missile>()) missile->Explode(false);
            continue;
        }
        Entity* lower = EntitySlicer::CreateLowerHull(*hull, *o);
        Entity* upper = EntitySlicer::CreateUpperHull(*hull, *o);
        if (!cutSound) sounds::Play(sounds::kCut);  // once per swing, however many things it cut
        cutSound = true;
        if (auto* missile = o->GetComponent<Missile>()) {
            // The halves keep flying along the missile's line, one dipping, one rising.
            const vec3 d = o->transform.Forward();
            const float r1 = Random::Range(missile->speed, 2 * missile->speed);
            const float r2 = Random::Range(missile->speed, 2 * missile->speed);
            AddHullComponentsMissile(lower, d * r1 + vec3(0, -1, 0));
            AddHullComponentsMissile(upper, d * r2 + vec3(0, 1, 0));
            missile->Explode(true);
            continue;
        }
        if (auto* fx = o->GetComponentInParent<FxWhenSlice>(true)) {
            if (const Template* tpl = fx->fxToSpawn.Get()) {
                vec3 at = fx->GetTransform().Position();
                if (const Collider* box = fx->GetEntity()->GetComponent<Collider>())
                    at = box->ClosestPointOnBounds(GetTransform().Position());
                const Entity* proto = tpl->Root();
                GetWorld().Instantiate(tpl, at, proto ? proto->transform.LocalRotation() : quat(1, 0, 0, 0));
            }
            AddHullComponents(lower);
            AddHullComponents(upper);
        } else if (auto* heavy = o->GetComponent<AddMassOnDestroy>()) {
            AddHullComponentsAddMass(lower, heavy->massToAdd);
            AddHullComponentsAddMass(upper, heavy->massToAdd);
        } else if (own) {
            AddHullComponentsAndMaterial(lower, own->matCut);
            AddHullComponentsAndMaterial(upper, own->matCut);
        } else if (o->Name().find("Grass01") != std::string::npos) {
            AddHullGrassComponents(lower);
            AddHullGrassComponents(upper);
        } else {
            AddHullComponents(lower);
            AddHullComponents(upper);
        }
        // A cut turret's base left standing where the turret stood reads as one still armed: it
        // topples away from the player (backwards when the player stands right over it).
        if (Rigidbody* base = lower && turret::IsTurret(*o) ? lower->GetComponent<Rigidbody>() : nullptr) {
            const auto* mesh = lower->GetComponent<MeshFilter>();
            if (mesh && mesh->GetMesh())
                Topple(*base, mesh->GetMesh()->GetBounds().Transformed(lower->transform.LocalToWorld()),
                       GetTransform().Position(), -o->transform.Forward(), kTurretToppleSpeed);
        }
        o->SetActive(false);
    }
}

// Gives nothing for a null object, one without a MeshFilter or an unknown edge; the caller then
// leaves the object whole. The index is checked here too because the method can be called without
// Slice, and it does not refresh the edge list itself.
std::optional<SlicedHull> PlayerController::SliceObject(int swordNumber, Entity* obj,
                                                        std::shared_ptr<Material> crossSectionMaterial) {
    if (!obj || !obj->GetComponent<MeshFilter>()) return std::nullopt;
    if (swordNumber < 0 || swordNumber >= static_cast<int>(cutPlane.size())) return std::nullopt;
    const SliceDetection* edge = cutPlane[static_cast<size_t>(swordNumber)].Get();
    if (!edge) return std::nullopt;
    const Transform& t = edge->GetTransform();
    return EntitySlicer::Slice(*obj, t.Position(), t.Up(), std::move(crossSectionMaterial));
}

Rigidbody* PlayerController::MakeDebris(Entity& piece, bool blast) {
    piece.SetActive(true);
    auto* rb = piece.AddComponent<Rigidbody>();
    rb->interpolate = true;
    // Shaped by the piece's own mesh when it joins the physics world.
    piece.AddComponent<MeshCollider>()->convex = true;
    // Flies and lands as cut, then sinks away once it has lain still a while.
    DebrisFade::AddTo(piece);
    if (blast)
        rb->AddExplosionForce(kBlastForce, GetTransform().Position(), kBlastRadius, 0, ForceMode::Force);
    return rb;
}

// Sorts a piece by its volume at world scale. With `cutCalculate` at 1.5, a volume of 2 moves to
// the large-piece layer and falls, 1 falls on the layer it has, and 0.1 returns before it gets a
// body.
void PlayerController::AddHullComponents(Entity* go) {
    if (!go) return;
    const float v = GameDate::CalculateSumVolume(go, go->transform.LossyScale());
    if (v > cutCalculate)
        go->SetLayer(kLargePieceLayer);
    else if (v < kSliverVolume)
        return;
    MakeDebris(*go, true);
}

// There is no sliver limit here, so even a tiny piece gets a body. Each half receives the full
// `massToAdd`, not a share of it.
void PlayerController::AddHullComponentsAddMass(Entity* go, float massToAdd) {
    if (!go) return;
    if (GameDate::CalculateSumVolume(go, go->transform.LossyScale()) > cutCalculate)
        go->SetLayer(kLargePieceLayer);
    Rigidbody* rb = MakeDebris(*go, false);
    rb->mass = massToAdd;
    // Applied only now, so that the blast acts on a body that already has its final mass.
    rb->AddExplosionForce(kBlastForce, GetTransform().Position(), kBlastRadius, 0, ForceMode::Force);
}

void PlayerController::AddHullComponentsAndMaterial(Entity* go, const Asset<Material>& materialToPut) {
    if (!go) return;
    if (GameDate::CalculateSumVolume(go, go->transform.LossyScale()) > cutCalculate)
        go->SetLayer(kLargePieceLayer);
    Rigidbody* rb = MakeDebris(*go, false);
    rb->mass = 2;
    // Slice finds this mark as `own` when the piece is cut again, which brings the piece back to
    // this method.
    go->AddComponent<SetMaterialWhenCut>()->matCut = materialToPut;
    rb->AddExplosionForce(kBlastForce, GetTransform().Position(), kBlastRadius, 0, ForceMode::Force);
}

// A piece of volume 1.8 keeps its layer here, though a generic one would change at a
// `cutCalculate` of 1.5. Small pieces fall as well, since there is no lower limit.
void PlayerController::AddHullGrassComponents(Entity* go) {
    if (!go) return;
    if (GameDate::CalculateSumVolume(go, go->transform.LossyScale()) > kGrassLargeVolume)
        go->SetLayer(kLargePieceLayer);
    MakeDebris(*go, true);
}

// Missile halves keep their layer whatever their size and get the given impulse in place of the
// blast, which would push them off the flight line.
void PlayerController::AddHullComponentsMissile(Entity* go, vec3 force) {
    if (!go) return;
    Rigidbody* rb = MakeDebris(*go, false);
    rb->AddForce(force, ForceMode::Impulse);
    rb->AddTorque(vec3(0, 0, static_cast<float>(Random::Range(0, 20))), ForceMode::Force);
}

}  // namespace game
