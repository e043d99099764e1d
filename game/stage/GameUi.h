#pragma once
// What the scene and its actors ask of the game's canvas: the HUD banners and tips, the home,
// win and lose screens, the coin labels. The canvas behaviour (UIManager, game/ui) implements
// it; the game manager, the player, the enemies and the level reach the canvas only through
// it, so they never include the UI. A `Ref<GameUi>` field reads, in a template or a loader's
// error line, as the canvas behaviour it points to: its type name is the canvas's own.

#include <string>

#include "engine/core/Component.h"

namespace engine {
class Image;
}  // namespace engine

namespace game {

class GameUi : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "UIManager";

    // The home panel for a level after the first; the first level starts at once instead.
    virtual void InitialiseUI() = 0;
    // Hides the home panel and starts the game manager's level-start sequence.
    virtual void StartGame() = 0;

    // HUD banners; each does nothing once the player has died or won.
    virtual void PlayBonus() = 0;
    virtual void PlayFeverMode() = 0;
    virtual void PlayWave() = 0;
    virtual void PlayHostageSaved() = 0;
    // A tip floating up the screen; dropped while another one is showing.
    virtual void PopTip(const std::string& txt_tip) = 0;
    // The level's hint line, and clearing it together with the pause line.
    virtual void ShowHint(const std::string& text) = 0;
    virtual void ClearHints() = 0;
    // The hostage-saved banner while it may be on screen (labels step away from it), else null.
    virtual const engine::Image* HostageSavedBanner() const = 0;

    // The outcome screens.
    virtual engine::Routine WinUI() = 0;
    virtual void LoseUI() = 0;
    // The lose screen of a killed hostage: its panel, the restart button and the lose animation.
    virtual void ShowHostageKilled() = 0;
    // The waiting character's code panel: false (nothing shown) when no code is left to give.
    virtual bool OpenExchageCodePanel() = 0;
    virtual bool ExchageCodePanelShown() const = 0;

    // Rewards granted after a video.
    virtual void NoThanksWin() = 0;
    virtual void PickUpSkin() = 0;
    virtual void BuySkinSuccess() = 0;
    virtual void Get10PercentSkin() = 0;
    // The game centre's reward.
    virtual void FromPackageCallBack(const std::string& str) = 0;

    // Hooks of the progress store and the game manager.
    virtual void ShowMoneyLabels(const std::string& text) = 0;
    virtual void ClearWeaponDrawing() = 0;
    virtual void RefreshPlayerPreview() = 0;
};

}  // namespace game
