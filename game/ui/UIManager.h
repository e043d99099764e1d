#pragma once
// The game scene's canvas behaviour: the home panel, the HUD banners and the coin labels.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

namespace game {

class GameManager;

class UIManager : public engine::Component {
    STILLCUT_COMPONENT(UIManager)
public:
    engine::Ref<GameManager> gm;
    engine::Ref<engine::Animator> uiAnim;
    std::vector<engine::Ref<engine::Text>> lvlTxt;
    std::vector<engine::Ref<engine::Entity>> winProgressBar;
    float lastTimePlayBonus = 0;
    engine::Ref<engine::Text> totalMoneyAcceuil;
    engine::Ref<engine::Text> totalMoneyWinPanel;
    engine::Ref<engine::Text> waveText;
    engine::Ref<engine::Entity> wavePanel;
    engine::Ref<engine::Entity> beginPanel;
    engine::Ref<engine::Text> txt_hint;
    engine::Ref<engine::Text> txt_pause;
    engine::Ref<engine::Entity> restartLoseObj;
    engine::Ref<engine::Entity> panelHostageKilled;
    engine::Ref<engine::Entity> winPanel;
    engine::Ref<engine::Entity> losePanel;
    std::vector<std::string> shortNotation{"", "k", "M", "B", "T", "AA", "Qi", "Sx", "Sp", "Oc", "No", "Dc"};

    void Fields(engine::FieldVisitor& v) override;

    void InitialiseUI();
    void StartGame();
    void PlayWave();
    void PlayBonus();
    void SetHint(const std::string& text);
    void SetPause(const std::string& text);
    void PlayHostageSaved();
    // The win screen's routine and the lose screen.
    engine::Routine WinUI();
    void LoseUI();
    // The restart group and the hostage-killed panel, with the canvas's "Lose" animation.
    void ShowHostageKilled();
    // Hooks of the progress store and the game manager.
    void ShowMoneyLabels(const std::string& text);
    void ClearWeaponDrawing();
    void RefreshPlayerPreview();

    // Short notation of coin totals: "9,999", "10.0k", "1.5M". Only "N0" is used for small values.
    static std::string FormatEveryThirdPower(const std::vector<std::string>& notations, float target,
                                             const std::string& lowDecimalFormat);
};

}  // namespace game
