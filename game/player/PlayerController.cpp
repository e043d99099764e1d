/*
 * Update turns the joystick into stored input, a time scale and animator state, and FixedUpdate
 * later moves and turns the character from that stored input. Choosing a skin refills the
 * animator, weapon holders and cutting edges that the other methods read, so it has to come first.
 * Death, victory and a killed hostage each set an outcome flag that stops both loops, then pass
 * the outcome to the time policy.
 */
#include "game/player/PlayerController.h"

#include <cmath>
#include <limits>

#include "engine/animation/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/input/Haptics.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Joystick.h"
#include "game/drawing/SwordMesh.h"
#include "game/effects/GameSounds.h"
#include "game/player/SliceDetection.h"
#include "game/progress/DateManager.h"
#include "game/rules/TimePolicy.h"
#include "game/stage/GameDate.h"
#include "game/stage/GameState.h"
#include "game/stage/GameUi.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(PlayerController);

namespace {
// The box a dropped weapon falls as: the meshes the model shows, measured in the model's own
// space (a drawn weapon's holder shows nothing itself, its tubes hang below it). A unit box
// when nothing shows.
void FitToModel(const Entity& model, BoxCollider& box) {
    // The limits start inverted so that the first corner measured replaces both.
    vec3 lo(std::numeric_limits<float>::max());
    vec3 hi(std::numeric_limits<float>::lowest());
    bool any = false;
    const glm::mat4 toModel = model.transform.WorldToLocal();
    for (const MeshFilter* filter : model.GetComponentsInChildren<MeshFilter>()) {
        const Mesh* mesh = filter->GetMesh();
        if (!mesh || mesh->vertices.empty()) continue;
        // Goes from mesh space through the world into model space, so the pose of the hand does
        // not affect the box.
        const glm::mat4 m = toModel * filter->GetEntity()->transform.LocalToWorld();
        const Bounds& b = mesh->GetBounds();
        // Each bit of the index picks one side of an axis: corner 5 is binary 101 and gives (1,
        // -1, 1). All eight are needed because a rotated mesh can have its extreme at any of them.
        for (int corner = 0; corner < 8; ++corner) {
            const vec3 sign((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
            const vec3 p = vec3(m * glm::vec4(b.center + sign * b.extents, 1));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        any = true;
    }
    if (!any) return;
    box.center = (lo + hi) * 0.5f;
    box.size = hi - lo;
}
}  // namespace

void PlayerController::Fields(FieldVisitor& v) {
    v("playerAnimator", playerAnimator);
    v("gm", gm);
    v("uIManager", uIManager);
    v("speed", speed);
    v("rotationSpeed", rotationSpeed);
    v("cam", cam);
    v("joystick", joystick);
    v("inputX", inputX);
    v("inputY", inputY);
    v("isMoving", isMoving);
    v("isDie", isDie);
    v("isWin", isWin);
    v("cutPlane", cutPlane);
    v("cuttableLayer", cuttableLayer);
    v("cutMaterial", cutMaterial);
    v("rangeCut", rangeCut);
    v("swordMesh", swordMesh);
    v("skinChose", skinChose);
    v("flyFX", flyFX);
    v("nbrKill", nbrKill);
    v("jetpackAnchor", jetpackAnchor);
    v("feverMode", feverMode);
    v("sonicMode", sonicMode);
    v("lightningEffect", lightningEffect);
    v("cutCalculate", cutCalculate);
}

// A deflection of 0.25 gives scale 0.4 with step 0.01, 0.7 gives 0.7 with step 0.02, and 1.3 is
// capped to 1. Exactly 0.4 already takes the normal step.
PlayerController::TimeRule PlayerController::TimeRuleFor(float deflection) {
    const float m = std::min(deflection, 1.0f);
    if (m < kMinTimeScale) return {kMinTimeScale, kSlowStep};
    return {m, kNormalStep};
}

// Passing x first to atan2 puts zero at +Z and 90 at +X. A stick at (-1, 0) gives -90, wrapped to
// 270; a camera yaw of 30 makes it 300. The sum is not wrapped again, so it may pass 360.
float PlayerController::TargetYaw(vec2 direction, float cameraYaw) {
    float a = glm::degrees(std::atan2(direction.x, direction.y));
    if (a < 0) a += 360;
    // A tiny negative angle plus 360 can round to exactly 360 in float; this folds it back to 0.
    if (a >= 360) a -= 360;
    return std::trunc(a + cameraYaw);
}

void PlayerController::Start() {
    InitialisePlayer();
}

Entity* PlayerController::ShowSkin(int s) {
    const int count = static_cast<int>(skinChose.size());
    if (s < 0 || s >= count) {
        // A skin the character has no model for must not leave it invisible.
        Log::Error("skin " + std::to_string(s) + " has no model on " + GetEntity()->Path() + " (" +
                   std::to_string(count) + " skins); showing skin 0");
        // Index 0 may not exist either, so the lookup below still checks for an empty list.
        s = 0;
    }
    for (auto& skin : skinChose)
        if (Entity* e = skin.Get()) e->SetActive(false);
    Entity* shown = count > 0 ? skinChose[static_cast<size_t>(s)].Get() : nullptr;
    // With nothing to show, the old references are dropped so that later code does not animate or
    // cut with a hidden skin.
    if (!shown) {
        playerAnimator = nullptr;
        swordMesh.clear();
        cutPlane.clear();
        return nullptr;
    }
    shown->SetActive(true);
    playerAnimator = shown->GetComponent<Animator>();
    swordMesh.clear();
    for (SwordMesh* m : shown->GetComponentsInChildren<SwordMesh>()) swordMesh.emplace_back(m);
    cutPlane.clear();
    for (SliceDetection* d : shown->GetComponentsInChildren<SliceDetection>()) cutPlane.emplace_back(d);
    return shown;
}

void PlayerController::InitialisePlayer() {
    nbrKill = 0;
    ShowSkin(Progress().GetSkinSelect());
}

// ShowSkin must run first because it rebuilds the list of holders walked below. Each holder then
// switches its weapon, which makes the edges ShowSkin gathered out of date.
void PlayerController::UpdatePlayerSkinWeapon() {
    const int s = Progress().GetSkinSelect();
    Log::Info("更新人物的皮肤：" + std::to_string(s));
    Entity* shown = ShowSkin(s);
    if (shown) Log::Info("人物的皮肤：" + shown->Name());
    for (auto& holder : swordMesh) {
        SwordMesh* m = holder.Get();
        if (!m) continue;
        if (GameDate::homeMadeWeaponChange)
            m->UpdateHomemadeWeapon();
        else
            m->UpdateWeapon();
    }
    // The weapon models just switched carry the edges.
    cutPlane.clear();
    if (shown)
        for (SliceDetection* d : shown->GetComponentsInChildren<SliceDetection>()) cutPlane.emplace_back(d);
}

void PlayerController::Update() {
    GameState* g = gm.Get();
    // Stopping here after an outcome also keeps this method from sending Drag or Lift to the time
    // policy and disturbing the outcome it was given.
    if (!g || !g->gameStart || isDie || isWin) return;
    Time& time = GetWorld().time;
    Animator* anim = playerAnimator.Get();
    Joystick* stick = joystick.Get();
    if (stick && stick->IsDragging()) {
        const TimeRule rule = TimeRuleFor(glm::length(stick->Direction()));
        // Lifting the thumb does not reset this step; it keeps the last dragged value until the
        // next drag.
        time.fixedDeltaTime = rule.fixedDeltaTime;
        if (anim) {
            // Sonic mode adds 1 to the animation speed alone, so a scale of 0.7 plays as 1.7 while
            // the level still runs at 0.7.
            anim->SetFloat("Speed", sonicMode ? rule.timeScale + 1 : rule.timeScale);
            if (!anim->GetBool("Run")) anim->SetBool("Run", true);
        }
        TimePolicy::Of(GetWorld()).Drag(rule.timeScale);
        GroundedEffect();
        isMoving = true;
        inputX = stick->Horizontal();
        inputY = stick->Vertical();
    } else {
        TimePolicy::Of(GetWorld()).Lift();
        if (anim) anim->SetFloat("Speed", time.timeScale);
        if (isMoving) {
            if (anim) anim->SetBool("Run", false);
            isMoving = false;
        }
        GroundedEffect();
        inputX = 0;
        inputY = 0;
    }
}

// The trail emits by distance in the air and stops on the ground, except in sonic mode, where
// landing leaves the rate as it was.
void PlayerController::GroundedEffect() {
    Animator* anim = playerAnimator.Get();
    ParticleSystem* trail = flyFX.Get();
    if (!IsGrounded()) {
        if (anim) anim->SetBool("inAir", true);
        if (trail) trail->SetEmissionRateOverDistance(5);
    } else {
        if (anim) anim->SetBool("inAir", false);
        if (trail && !sonicMode) trail->SetEmissionRateOverDistance(0);
    }
}

void PlayerController::FixedUpdate() {
    GameState* g = gm.Get();
    if (!g || !g->gameStart || isDie || isWin || !isMoving) return;
    Move();
}

void PlayerController::Move() {
    vec3 v(inputX, 0, inputY);
    // Only longer vectors are shortened: (1, 0, 1) becomes about (0.71, 0, 0.71), so diagonals are
    // no faster, while a half-pushed stick still moves at half speed.
    if (glm::length(v) > 1) v = glm::normalize(v);
    // Inside a physics step the frame time is the step length the latest frame chose.
    GetTransform().Translate(v * speed * GetWorld().time.deltaTime, Space::World);
    Rotate(vec2(inputX, inputY));
}

void PlayerController::Rotate(vec2 direction) {
    // A zero direction has no angle; atan2 would return 0 and swing the character round to the
    // camera's yaw.
    if (glm::length(direction) == 0) return;
    const float camYaw = cam ? cam->GetEntity()->transform.EulerAngles().y : 0;
    const float yaw = TargetYaw(direction, camYaw);
    Transform& t = GetTransform();
    // The share of the remaining turn made in this step: at 0.02 s, a rotation speed of 50 gives 1
    // and snaps to the target, while 20 gives 0.4 and eases in. The clamp prevents overshooting.
    const float factor = math::Clamp01(GetWorld().time.deltaTime * rotationSpeed);
    t.SetRotation(math::Slerp(t.Rotation(), math::Euler(0, yaw, 0), factor));
}

bool PlayerController::IsGrounded() {
    const Transform& t = GetTransform();
    const Collider* body = GetEntity()->GetComponent<Collider>();
    // The ray reaches 0.2 past half the collider's height, so a body 2 units tall casts 1.2 down
    // from its position. Without a collider the ray is just 0.2 long.
    const float halfHeight = body ? body->GetBounds().extents.y : 0;
    return Physics::Raycast(t.Position(), -t.Up(), halfHeight + 0.2f, Physics::DefaultRaycastLayers(),
                            QueryTriggerInteraction::UseGlobal);
}

void PlayerController::DropWeapons() {
    for (auto& holder : swordMesh) {
        SwordMesh* hand = holder.Get();
        Entity* weapon = hand ? hand->currentWeapon.Get() : nullptr;
        if (!weapon) continue;
        // The box is fitted and the body added while the weapon is still in the hand; detaching
        // comes last.
        FitToModel(*weapon, *weapon->AddComponent<BoxCollider>());
        weapon->AddComponent<Rigidbody>();
        weapon->SetParent(nullptr, true);
    }
}

void PlayerController::Die() {
    GameState* g = gm.Get();
    if (g && g->gameWin) {
        // A hit after the level is won wins instead of losing, unless the exchange-code panel is
        // holding the win back.
        if (const GameUi* ui = uIManager.Get(); ui && ui->ExchageCodePanelShown()) return;
        // Both flags end up set on this path, and the lose sound, the weapon drop and the Lose
        // routine are skipped. When the panel blocks it, neither flag changes and play goes on.
        Win();
        isDie = true;
        return;
    }
    isDie = true;
    sounds::Play(sounds::kLose);
    if (Animator* anim = playerAnimator.Get()) anim->Play("Die1");
    DropWeapons();
    TimePolicy::Of(GetWorld()).Outcome();
    // The routine is started on the game state rather than on the player; without a game state the
    // death still plays, but no Lose routine follows.
    if (g) g->StartCoroutine(g->Lose());
}

void PlayerController::Win() {
    if (isWin) return;  // a level is won once, whichever win path comes first
    isWin = true;
    sounds::Play(sounds::kWin);
    if (Animator* anim = playerAnimator.Get()) anim->Play("Win1");
    TimePolicy::Of(GetWorld()).Outcome();
    if (GameState* g = gm.Get()) g->StartCoroutine(g->Win());
}

// Ends play through isDie like a death, but starts no Lose routine and plays no lose sound itself.
// The random value picks one of two animations, with exactly 0.5 going to the second.
void PlayerController::HostageKilled() {
    Haptics::HeavyImpact();
    isDie = true;
    DropWeapons();
    TimePolicy::Of(GetWorld()).Outcome();
    const float r = Random::Value();
    if (Animator* anim = playerAnimator.Get()) anim->Play(r > 0.5f ? "HostageKilled1" : "HostageKilled2");
}

}  // namespace game
