#include "game/ui/ReplayButton.h"

#include "engine/app/SessionReplay.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/ui/Button.h"
#include "game/core/GameManager.h"
#include "game/stage/GameDate.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(ReplayButton);

void ReplayButton::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("follow", follow);
}

void ReplayButton::Start() {
    if (Button* button = GetEntity()->GetComponent<Button>()) {
        Ref<ReplayButton> self(this);
        button->onClick.AddListener([self] {
            if (self) self->Play();
        });
    }
}

void ReplayButton::Update() {
    const GameManager* gm = GameDate::gm.Get();
    if (!levelStarted_ && gm && gm->gameStart) {
        levelStarted_ = true;
        SessionReplay::MarkLevelStart();
    }
    // Shown with the plain claim, so it never offers a replay before the screen has settled nor
    // after the coins are taken; a run that keeps no recording has nothing to show.
    if (const Entity* f = follow.Get()) {
        const vec3 shown = f->transform.LocalScale();
        // The level's replay ends where the settled win screen first shows; the time the player
        // then spends on it is not part of the level.
        if (levelStarted_ && !levelEndMarked_ && shown.x > 0 && shown.y > 0) {
            levelEndMarked_ = true;
            SessionReplay::MarkLevelEnd();
        }
        GetEntity()->transform.SetLocalScale(SessionReplay::Available() ? shown : vec3(0, 0, 1));
    }
}

void ReplayButton::Play() {
    if (!levelStarted_) return;
    SessionReplay::Request();
}

}  // namespace game
