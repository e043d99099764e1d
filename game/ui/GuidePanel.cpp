#include "game/ui/GuidePanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/platform/PreferenceStore.h"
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
    DateManager::Instance().Store().SetInt(kGuideKey, int(state));
}

void GuidePanel::Awake() {
    const int stored = DateManager::Instance().Store().GetInt(kGuideKey, 0);
    // A value this game never writes (outside 0..2) is left alone and shows nothing.
    if (stored < 0 || stored > int(GUIDE_STATE::END)) {
        _state = GUIDE_STATE::END;
        return;
    }
    _state = GUIDE_STATE(stored);
    if (DateManager::Instance().Level() > 0) StartGuid(_state);
}

void GuidePanel::StartGuid(GUIDE_STATE state) {
    if (unsigned(state) < unsigned(GUIDE_STATE::END)) StartGuideZero();
}

void GuidePanel::StartGuideZero() {
    _state = GUIDE_STATE::NONE;
    Store(_state);
    if (Entity* e = guid0.Get()) e->SetActive(true);
}

void GuidePanel::EndGuideZero() {
    if (Entity* e = guid0.Get()) e->SetActive(false);
    if (_state == GUIDE_STATE::NONE) EnterGuideOne();
}

void GuidePanel::EnterGuideOne() {
    _state = GUIDE_STATE::ONE;
    Store(_state);
    if (Entity* e = guid1.Get()) e->SetActive(true);
}

void GuidePanel::EndGuideOne() {
    if (Entity* e = guid1.Get()) e->SetActive(false);
    _state = GUIDE_STATE::END;
    Store(_state);
}

}  // namespace game
