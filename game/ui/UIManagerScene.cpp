// The canvas's side of what the game manager and the actors ask of it (GameUi): the hint lines,
// the hostage-saved banner's whereabouts and the hostage-killed screen.

#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/ui/UIManager.h"

namespace game {

using namespace engine;

UIManager* UIManager::Of(const GameManager* g) {
    return g ? dynamic_cast<UIManager*>(g->uiManager.Get()) : nullptr;
}

void UIManager::ShowHint(const std::string& text) {
    if (txt_hint) txt_hint->text = text;
}

void UIManager::ClearHints() {
    if (txt_hint) txt_hint->text.clear();
    if (txt_pause) txt_pause->text.clear();
}

const Image* UIManager::HostageSavedBanner() const { return hostageSaved.Get(); }

void UIManager::ShowHostageKilled() {
    if (restartLoseObj) restartLoseObj->SetActive(true);
    if (panelHostageKilled) panelHostageKilled->SetActive(true);
    if (uiAnim) uiAnim->Play("Lose");
}

bool UIManager::ExchageCodePanelShown() const {
    const Entity* panel = exchageCodePanel.Get();
    return panel && panel->ActiveInHierarchy();
}

}  // namespace game
