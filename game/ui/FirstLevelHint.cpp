#include "game/ui/FirstLevelHint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerController.h"
#include "game/progress/DateManager.h"
#include "game/stage/GameDate.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(FirstLevelHint);

void FirstLevelHint::Fields(FieldVisitor& v) {
    v("hand", hand);
    v("stroke", stroke);
    v("period", period);
}

bool FirstLevelHint::Due() { return Progress().Level() == 0; }

void FirstLevelHint::Start() {
    if (RectTransform* h = hand.Get()) rest_ = h->anchoredPosition;
    if (!Due()) Dismiss();
}

void FirstLevelHint::Dismiss() { Destroy(GetEntity()); }

void FirstLevelHint::Update() {
    const GameManager* gm = GameDate::gm.Get();
    const PlayerController* player = gm ? gm->currentPlayer.Get() : nullptr;
    const Joystick* stick = player ? player->joystick.Get() : nullptr;
    if ((stick && stick->IsDragging()) || (gm && (gm->gameWin || gm->gameLose))) {
        Dismiss();
        return;
    }
    RectTransform* h = hand.Get();
    if (!h) return;
    // Real time: the level is frozen until that first drag. A quarter of the period pressing
    // at rest, half sliding up (eased), a quarter lifted at the top before it starts again.
    const float p = period > 0 ? period : 1;
    const float t = static_cast<float>(std::fmod(GetWorld().time.unscaledTime, double(p))) / p;
    const float slide = std::clamp((t - 0.25f) / 0.5f, 0.0f, 1.0f);
    const float eased = slide * slide * (3 - 2 * slide);
    h->anchoredPosition = rest_ + vec2(0, stroke * eased);
    const float press = t < 0.25f ? 0.9f : (t < 0.75f ? 0.9f : 1.0f);
    h->GetEntity()->transform.SetLocalScale(vec3(press, press, 1));
}

}  // namespace game
