#include "game/ui/GuidePanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/progress/DateManager.h"

namespace engine {
const std::vector<std::string>& EnumNames<game::GUIDE_STATE>::Get() {
    static const std::vector<std::string> names = {"NONE", "ONE", "END"};
    return names;
}
}  // namespace engine

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(GuidePanel);

void GuidePanel::Fields(FieldVisitor& v) {
    v("_state", _state);
    v("btnHomemadeWeapon", btnHomemadeWeapon);
    v("guid0", guid0);
    v("guid1", guid1);
}

void GuidePanel::Store(GUIDE_STATE state) {
    Progress().Store().SetInt(kGuideKey, int(state));
}

// Each hint's "BtnOk" dismisses it.
void GuidePanel::BindDismiss(Entity* hint, void (GuidePanel::*action)()) {
    Entity* e = hint ? hint->Find("BtnOk") : nullptr;
    Button* button = e ? e->GetComponent<Button>() : nullptr;
    if (!button) return;  // a hint without a button of its own is dismissed by code only
    Ref<GuidePanel> self(this);
    button->onClick.AddListener([self, action] {
        if (GuidePanel* guide = self.Get()) (guide->*action)();
    });
}

void GuidePanel::Awake() {
    BindDismiss(guid0.Get(), &GuidePanel::EndGuideZero);
    BindDismiss(guid1.Get(), &GuidePanel::EndGuideOne);
    const int stored = Progress().Store().GetInt(kGuideKey, 0);
    // A value this game never writes (outside 0..2) is left alone and shows nothing.
    if (stored < 0 || stored > int(GUIDE_STATE::END)) {
        _state = GUIDE_STATE::END;
        return;
    }
    _state = GUIDE_STATE(stored);
    if (Progress().Level() > 0) StartGuid(_state);
}

// The hints' hands are placed on the weapon button where it is now, so a layout that moves the
// button never leaves a hand pointing at nothing.
void GuidePanel::PointAtButton(Entity* hint) {
    RectTransform* button = btnHomemadeWeapon.Get();
    Entity* hand = hint ? hint->Find("Hand") : nullptr;
    RectTransform* handRect = hand ? hand->GetComponent<RectTransform>() : nullptr;
    if (!button || !handRect) return;
    const Rect r = button->CanvasRect();
    handRect->SetCanvasPosition({r.min.x + r.size.x * 0.5f, r.min.y + r.size.y * 0.5f});
}

void GuidePanel::StartGuid(GUIDE_STATE state) {
    if (unsigned(state) < unsigned(GUIDE_STATE::END)) StartGuideZero();
}

void GuidePanel::StartGuideZero() {
    _state = GUIDE_STATE::NONE;
    Store(_state);
    if (Entity* e = guid0.Get()) {
        e->SetActive(true);
        PointAtButton(e);
    }
}

void GuidePanel::EndGuideZero() {
    if (Entity* e = guid0.Get()) e->SetActive(false);
    if (_state == GUIDE_STATE::NONE) EnterGuideOne();
}

void GuidePanel::EnterGuideOne() {
    _state = GUIDE_STATE::ONE;
    Store(_state);
    if (Entity* e = guid1.Get()) {
        e->SetActive(true);
        PointAtButton(e);
    }
}

bool GuidePanel::Showing() const {
    const Entity* first = guid0.Get();
    const Entity* second = guid1.Get();
    return (first && first->ActiveInHierarchy()) || (second && second->ActiveInHierarchy());
}

void GuidePanel::EndGuideOne() {
    if (Entity* e = guid1.Get()) e->SetActive(false);
    _state = GUIDE_STATE::END;
    Store(_state);
}

}  // namespace game
