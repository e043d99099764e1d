#pragma once
// The game scene's canvas behaviour, one per level: the home panel shown before a level starts,
// the HUD banners during play (kill praise, fever mode, wave number, hostage saved), the tips
// that float up the screen (one at a time, in real time), the coin totals in short notation and
// the back key's exit panel. The win and lose screens, the shop entry points and the settings,
// exchange-code and channel panels are further operations of this class, added with them.

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"
#include "game/stage/GameUi.h"

namespace engine {
class Animator;
class Button;
class Image;
class InputField;
class Text;
class Toggle;
}  // namespace engine

namespace game {

class DrawingPanel;
class GameManager;
class GuidePanel;
class ShopPanel;
class SkinUnlockable;
class UIPlayer;

class UIManager : public GameUi {
    STILLCUT_COMPONENT(UIManager)
public:
    // The canvas behaviour the game manager `g` holds (null without one).
    static UIManager* Of(const GameManager* g);

    engine::Ref<GameManager> gm;
    engine::Ref<engine::Animator> uiAnim;
    bool winSkin = false;
    std::vector<engine::Ref<engine::Text>> lvlTxt;
    std::vector<engine::Ref<engine::Entity>> winProgressBar;
    float lastTimePlayBonus = 0;
    engine::Ref<engine::Image> bonusImage;
    engine::Ref<engine::Image> hostageSaved;
    std::vector<engine::Asset<engine::Sprite>> bonusSprite;
    std::vector<engine::Asset<engine::Sprite>> winSprite;
    engine::Ref<UIPlayer> uiPlayer;
    engine::Ref<SkinUnlockable> currentSkinToUnlock;
    engine::Ref<engine::Entity> buttonRVCoin;
    std::vector<engine::Ref<engine::Image>> tutoImageToFade;
    int skinBuyWithRvIndice = 0;
    engine::Ref<engine::Text> totalMoneyAcceuil;
    engine::Ref<engine::Text> feverModeText;
    engine::Ref<engine::Text> waveText;
    engine::Ref<engine::Image> specialLvlImage;
    engine::Ref<engine::Image> specialLvlTxtImage;
    engine::Asset<engine::Sprite> bossLvlImage;
    engine::Asset<engine::Sprite> bossLvlTxtImage;
    engine::Asset<engine::Sprite> missionLvlImage;
    engine::Asset<engine::Sprite> missionLvTxtImage;
    engine::Asset<engine::Sprite> bonusLvlImage;
    engine::Asset<engine::Sprite> bonusLvlTxtImage;
    engine::Ref<engine::Entity> wavePanel;
    std::vector<engine::Ref<engine::Entity>> panelsSkins;
    std::vector<engine::Ref<engine::Entity>> panelsSwords;
    engine::Ref<engine::Entity> beginPanel;
    engine::Ref<engine::Button> btn_yhfk;
    engine::Ref<engine::Button> btn_kf;
    engine::Ref<engine::Entity> exitObj;
    engine::Ref<engine::Entity> panelSet;
    engine::Ref<engine::Entity> vivoButton;
    engine::Ref<engine::Entity> vivoOpen;
    engine::Ref<engine::Entity> vivoDraw;
    engine::Ref<engine::Entity> vivoPanel;
    engine::Ref<DrawingPanel> drawPanel;
    engine::Ref<ShopPanel> shopPanel;
    engine::Ref<GuidePanel> guidePanel;
    engine::Ref<engine::Entity> btn_moreGame;
    engine::Ref<engine::Entity> exchagePanel;
    engine::Ref<engine::InputField> input_exchage_code;
    engine::Ref<engine::Button> btn_exchage_ok;
    engine::Ref<engine::Button> btn_paste;
    engine::Ref<engine::Button> btn_copy;
    engine::Ref<engine::Button> btn_Thakes;
    engine::Ref<engine::Text> txt_code;
    engine::Ref<engine::Entity> exchageCodePanel;
    engine::Ref<engine::Entity> panelHostageKilled;
    engine::Ref<engine::Entity> skipButton;
    engine::Ref<engine::Entity> restartLoseObj;
    engine::Ref<engine::Button> loseButton;
    engine::Ref<engine::Toggle> chooseLookAdButton;
    engine::Ref<engine::Entity> doubleCoinButton;
    engine::Ref<engine::Text> ennemiesKill;
    engine::Ref<engine::Text> moneyWin;
    engine::Ref<engine::Text> totalMoneyWinPanel;
    engine::Ref<engine::Image> winImage;
    engine::Ref<engine::Image> currentSkinToUnlockFill;
    engine::Ref<engine::Text> percentFillText;
    engine::Ref<engine::Text> levelWin;
    engine::Ref<engine::Entity> noThanksButton;
    engine::Ref<engine::Entity> loseItButton;
    engine::Ref<engine::Entity> get10PercentSkinButton;
    engine::Ref<engine::Entity> noThanks10Percent;
    engine::Ref<engine::Entity> continueNextLvlButton;
    engine::Ref<engine::Entity> doubleCoinButton_AD;
    engine::Ref<engine::Text> txt_hint;
    engine::Ref<engine::Text> txt_pause;
    engine::Ref<engine::InputField> input_level;
    engine::Ref<engine::Entity> btn_gm;
    engine::Ref<engine::Entity> btnWeapon;
    bool setisOn = false;
    std::vector<std::string> shortNotation{"", "k", "M", "B", "T", "AA", "Qi", "Sx", "Sp", "Oc", "No", "Dc"};
    engine::Ref<engine::Entity> p_tip;
    std::string cur_tip;
    float cur_time = 0;
    bool canTip = true;

    void Fields(engine::FieldVisitor& v) override;

    void Awake() override;
    void Start() override;
    // The back key; the guide's hints keep the cross-promotion view hidden while they show.
    void Update() override;
    // Gives back the hides of the cross-promotion view its panels still hold.
    void OnDestroy() override;

    // Sets up the home panel for the level (every level but the first).
    void InitialiseUI() override;
    void LvlBossUI(int isBossLvl);
    // Hides the home panel and starts the game manager's level-start sequence.
    void StartGame() override;

    // HUD banners; each does nothing once the player has died or won.
    void PlayBonus() override;
    void PlayFeverMode() override;
    void PlayWave() override;
    void PlayHostageSaved() override;

    void ShowPanel(engine::Entity* panelToShow);
    void ClosePanel(engine::Entity* panelToClose);
    // A tip floating up the screen; dropped while another one is showing.
    void PopTip(const std::string& txt_tip) override;
    // Shows (true) or hides (false) the cross-promotion view; hides nest.
    void ActivationPushItem(bool enabled);
    // A panel over the home panel hides the cross-promotion view while it shows (the view's
    // card would lie over its buttons) and gives back only the hide it took: `hiddenBy` is that
    // panel's own note of it.
    void HidePushView(bool& hiddenBy, bool hide);

    // Short notation of coin totals: 9,999 / 10.0k / 1.0M ...; an index past the last suffix
    // gives "". Only "N0"-style formats ("N" + decimals) are used for small values.
    static std::string FormatEveryThirdPower(const std::vector<std::string>& notations, float target,
                                             const std::string& lowDecimalFormat);

    // Opens the banner once per run, 3 s of scaled time after the first level's start-up.
    engine::Routine OpenBanner();

    // The exit panel's buttons: stay, or quit the game.
    void OnClickClose();
    void OnCloseGame();

    // ---- win screen: the kills, the reward and its claim, plain or tripled for a video. The
    // win sequence starts it before it advances the level index, so its first step still sees
    // the level just won and everything after it the next one. Every way out reloads the scene.
    engine::Routine WinUI() override;
    // The reward label: what the plain claim pays (WinReward).
    void ChangechooseLookAdWin();
    // The claim button: the video claim when the toggle asks for it (from the fifth level on),
    // else the plain claim.
    void LookRewardVideoDoubleCoin();
    void OnClickDoubleDraw();
    void OnClickNormalDraw();
    void NoThanksWin() override;
    // Reloads the game scene and counts the restart for the ad pacing; the level index is left
    // as it is (already advanced after a win, the same level after a loss).
    void Restart();

    // The win screen's skin-unlock bar: one step of 20 %.
    void Get10PercentSkin() override;
    engine::Routine Get10Percent();
    void NoThanks10Percent();
    void LoseItSkin();
    void PickUpSkin() override;
    // Reward requests: they only note the pending reward (an advertising service's rewarded
    // event grants it through the ad pacing component).
    void LookRewardVideoGet10Percent();
    void LookRewardVideoGetSkin();
    void LookRewardVideoBuySkin(int indice);
    // The skin bought with a video: nothing more to do.
    void BuySkinSuccess() override {}

    // ---- lose screen: restart the level, or skip it for a video.
    void LoseUI() override;
    void LoseRestart();
    void LookRewardVideoSkipLvl();

    // The home panel's coins for a video, once a run.
    void LookRewardVideoGetCoin();

    // Coins of the level won: 10 + coins per kill x kills, whole part (B), and three times the
    // unrounded sum, whole part (T).
    float BaseReward() const;
    float TripleReward() const;
    // What the win screen's plain claim pays and its label shows, decided once for both: the
    // triple on the first three levels won (level index 0-2), the base reward from the fourth on,
    // where the video offers the triple. The level is the one won, remembered when the screen
    // opened, whatever the index became after it.
    float WinReward() const;

    // ---- skin shop entry points (the shop itself is ShopPanel)
    void ShowShop();
    void CloseShopPanel();
    // Shows page `panelToShow` of the shop (0 .. count - 1); any other index changes nothing.
    void NextPanelSkin(int panelToShow);
    // 150 coins for the "shop_mfzs" video.
    void LookRewardVideoShopGetCoin();
    void ShowPanelSkin() {}
    void ShopUnLockItem() {}
    void ShopUnLockItemTapTap() {}
    void UpdateShopPanel() {}

    // ---- settings, exchange codes, game centre and debug (game/ui/UIManagerPanels.cpp)
    // Opens or folds the settings panel (vertical scale, 0.25 s of real time).
    void OnClickSetting();
    void OpenPrivacyPolicy();
    void OpenUserAgreementByWeb();
    // The publisher's privacy-policy page (build settings) in the system browser.
    void GoToPrivacyPolicy();
    void OpenMoreGame();
    // Tip with the customer-service QQ number of the build settings.
    void OpenKfQQ();
    // The waiting character's panel: a code for an item still obtainable. False (and nothing
    // shown) when there is no code to give.
    bool OpenExchageCodePanel() override;
    void OnClickCopy();
    // Closes the code panel and wins the level (once).
    void OnClickThank();
    void OnClickPaste();
    void OnClickExchageSkin();
    engine::Routine ClickExchageSkin();
    void OpenVivoGameCenter();
    // The game centre's reward: skin 39 and sword 39, and the game-centre buttons.
    void FromPackageCallBack(const std::string& str) override;
    // Debug controls: they act only while GameDate::isDebug is set.
    void GmAddMoney();
    void SkipLevel();
    // The level number SkipLevel accepts: a whole decimal number 1-188 and nothing else.
    static std::optional<int> ParseDebugLevel(const std::string& text);
    // ---- weapon panel: page `panelToShow` of the sword catalogue (an index outside the pages
    // is reported and ignored); the other two entry points do nothing.
    void NextPanelSword(int panelToShow);
    void ShowPanelSword() {}
    void BuyWeapon(const std::string& /*indiceAndPrice*/) {}
    void ShowWeaponPanel();

    // Hooks of the progress store and the game manager.
    void ShowMoneyLabels(const std::string& text) override;
    void ClearWeaponDrawing() override;
    void RefreshPlayerPreview() override;

    // What the scene asks of its labels and panels (UIManagerScene.cpp).
    void ShowHint(const std::string& text) override;
    void ClearHints() override;
    const engine::Image* HostageSavedBanner() const override;
    void ShowHostageKilled() override;
    bool ExchageCodePanelShown() const override;

private:
    // Binds the buttons of the settings, exchange-code and shop panels (UIManagerPanels.cpp).
    void BindPanelButtons();
    // The code panel set the player's win flag to hold it still; the thank-you wins for real.
    bool handOutHeld_ = false;
    // The cross-promotion view hidden by the settings panel / the code entry panel / the guide.
    bool settingsHidePush_ = false;
    bool exchageHidesPush_ = false;
    bool guideHidesPush_ = false;
    // The home panel is gone (the level started): its panels hide nothing any more.
    bool homeLeft_ = false;
    void ReleasePushHides();
    // The win screen's coins are paid once, whichever claim (plain or video) comes first and
    // however many taps or script clicks land before the reload takes the screen away.
    bool winClaimed_ = false;
    // The level index the win screen opened for (-1 before it opens: the stored index is used).
    int levelWon_ = -1;
    // Set by the first restart: a second tap before the reload neither counts the level for
    // the ad pacing again nor asks for a second interstitial.
    bool restarting_ = false;

    bool PlayerDoneWithLevel() const;
    void BindButton(engine::Entity* root, const char* path, void (UIManager::*action)());
    void BindButton(engine::Entity* button, void (UIManager::*action)());
    void FreezePlayer();
    bool AdReady(const std::string& placement) const;
};

}  // namespace game
