/*
 * Takes a hostage from its start to rescue or death. Start chooses what it faces and notes whether
 * it has a captor; Update then turns it, watches the captor and runs the speech bubble until isDie
 * stops it. Contact deaths, slicing and destruction all end in ReportKilled, which starts the
 * losing sequence at most once.
 */
#include "game/level/Hostage.h"

#include "engine/animation/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/enemies/EnnemyController.h"
#include "game/level/Jail.h"
#include "game/player/PlayerController.h"
#include "game/stage/GameState.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(Hostage);

void Hostage::Fields(FieldVisitor& v) {
    v("enemyThreaten", enemyThreaten);
    v("jail", jail);
    v("gm", gm);
    v("anim", anim);
    v("speedRotation", speedRotation);
    v("isDie", isDie);
    v("lookPlayer", lookPlayer);
    v("isSave", isSave);
    v("target", target);
    v("spawnFirstEmoji", spawnFirstEmoji);
    v("txt_talk", txt_talk);
    v("talkObj", talkObj);
    v("listTalk", listTalk);
    v("safeObj", safeObj);
    v("canTalk", canTalk);
    v("talkSwitchTime", talkSwitchTime);
    v("talkCurTime", talkCurTime);
}

void Hostage::Start() {
    gm = GetWorld().FindObjectOfType<GameState>();
    if (Entity* bubble = talkObj.Get()) bubble->SetActive(canTalk);
    isSave = false;
    EnnemyController* captor = enemyThreaten.Get();
    // The target is chosen once, here. With no player or captor to face it is empty, and Update
    // leaves the rotation alone.
    if (lookPlayer) {
        GameState* g = gm.Get();
        target = g && g->currentPlayer ? g->currentPlayer->GetEntity() : nullptr;
    } else {
        target = captor ? captor->GetEntity() : nullptr;
    }
    // Without this note, a hostage placed with no captor would look like one whose captor is gone
    // and be saved on its first update.
    threatByEnemy_ = captor != nullptr;
    if (anim) anim->SetBool("lookPlayer", lookPlayer);
}

void Hostage::Update() {
    if (isDie) return;
    GameState* g = gm.Get();
    const float dt = GetWorld().time.deltaTime;
    Transform& self = GetTransform();
    if (!spawnFirstEmoji && g && g->gameStart && g->currentPlayer &&
        glm::distance(g->currentPlayer->GetTransform().Position(), self.Position()) < kEmojiRange) {
        SpawnEmoji(false);
        spawnFirstEmoji = true;
    }
    if (Entity* t = target.Get()) {
        const vec3 pos = self.Position();
        const vec3 at = t->transform.Position();
        // Height is left out so the hostage turns without tilting, and a target straight above or
        // below gives no direction to turn to. At speedRotation 5 and a frame of 0.02 seconds,
        // each frame covers 0.1 of the turn that remains.
        const vec3 direction(at.x - pos.x, 0, at.z - pos.z);
        if (glm::dot(direction, direction) > 1e-12f)
            self.SetRotation(math::Slerp(self.Rotation(), math::LookRotation(direction), dt * speedRotation));
    }
    if (!isSave) {
        // A captor that was there at the start and no longer exists (cut apart) is as good as dead;
        // the reference reads empty once its enemy is gone.
        EnnemyController* captor = enemyThreaten.Get();
        if ((captor && captor->isDie) || (threatByEnemy_ && !captor)) Save();
    }
    if (canTalk) {
        if (Entity* bubble = talkObj.Get()) {
            if (Camera* cam = Camera::Main()) {
                // Runs from the camera to the bubble, so the bubble faces the same way as the
                // view; swapping the two would turn it round.
                const vec3 away = bubble->transform.Position() - cam->GetTransform().Position();
                if (glm::dot(away, away) > 1e-12f) bubble->transform.SetRotation(math::LookRotation(away));
            }
        }
        talkCurTime += dt;
        // The overshoot is dropped: with a switch time of 1, a timer at 1.03 restarts from 0, not
        // 0.03.
        if (talkCurTime > talkSwitchTime) {
            NewTalk();
            talkCurTime = 0;
        }
    }
}

// Each draw is independent, so the same phrase can come up twice running.
void Hostage::NewTalk() {
    if (listTalk.empty()) return;
    const auto pick = static_cast<size_t>(Random::Range(0, static_cast<int>(listTalk.size())));
    if (Text* label = txt_talk.Get()) label->text = listTalk[pick];
}

// Shows nothing when there is no game manager, the list is empty or the template has no root. The
// emoji keeps its template's rotation, whichever way the hostage is facing.
void Hostage::SpawnEmoji(bool happy) {
    GameState* g = gm.Get();
    if (!g) return;
    const auto& list = happy ? g->emojiHappy : g->emojiSad;
    if (list.empty()) return;
    const Template* tpl = list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))].Get();
    if (!tpl || !tpl->Root()) return;
    GetWorld().Instantiate(tpl, GetTransform().Position() + vec3(0, kEmojiHeight, 0),
                           tpl->Root()->transform.LocalRotation());
}

// Only the banner is guarded by isSave; a second call would still spawn another emoji and pick a
// dance again. Update avoids that by testing isSave first.
void Hostage::Save() {
    if (!isSave)
        if (GameState* g = gm.Get()) g->HostageSaved();
    isSave = true;
    if (Entity* marker = safeObj.Get()) marker->SetActive(false);
    SpawnEmoji(true);
    if (anim) anim->SetInteger("happyIndice", Random::Value() < 0.5f ? 1 : 2);
}

void Hostage::DieNotWithSlice() {
    if (isSave) return;
    // A running animator would go on posing the bones that the bodies below are about to move.
    if (anim) anim->SetEnabled(false);
    isDie = true;
    if (Entity* bubble = talkObj.Get()) bubble->SetActive(false);
    if (Entity* marker = safeObj.Get()) marker->SetActive(false);
    Entity* self = GetEntity();
    for (Rigidbody* rb : self->GetComponentsInChildren<Rigidbody>()) rb->isKinematic = false;
    // Switched off at once as well: a later physics step of this frame must not bring a second
    // contact through a body that is already going.
    if (auto* rb = self->GetComponent<Rigidbody>()) {
        rb->SetEnabled(false);
        GetWorld().Destroy(rb);
    }
    if (auto* col = self->GetComponent<Collider>()) {
        col->SetEnabled(false);
        GetWorld().Destroy(col);
    }
    ReportKilled();
}

// Unloading a scene or quitting also removes hostages, and without this test each would count as
// killed. A true result also means the game manager exists, which ReportKilled relies on.
bool Hostage::InPlay() const {
    const GameState* g = gm.Get();
    if (!g || g->quitting || GetWorld().Quitting()) return false;
    const Scene* scene = GetEntity()->GetScene();
    return !(scene && scene->Unloading());
}

void Hostage::ReportKilled() {
    isDie = true;
    // A contact death reports first; when the same hostage is later switched off or destroyed, the
    // call stops here.
    if (killReported_ || !InPlay()) return;
    killReported_ = true;
    GameState* g = gm.Get();
    // The game manager runs the sequence, so it does not depend on a hostage that may be on its
    // way out. A level already lost does not start it again.
    if (!g->gameLose) g->StartCoroutine(g->HostageKilled());
}

// If the entity is still active, only this component was switched off, which is no kill.
void Hostage::OnDisable() {
    // The mesh slicer switches the source off and leaves its two pieces in its place: a hostage
    // switched off during play has been cut apart. (A removal comes through the destroy handler.)
    if (GetEntity()->PendingDestroy() || GetEntity()->ActiveInHierarchy()) return;
    ReportKilled();
}

void Hostage::OnDestroy() { ReportKilled(); }

}  // namespace game
