/*
 * Drives the home panel and the screens around a level: button wiring, channel-dependent offers,
 * the exit panel, the per-level labels and badges, and the hand-over to the game manager. Awake
 * binds the buttons and hides what the channel does not support, then Start opens the push view,
 * schedules the banner and may give the game-centre gift. InitialiseUI fills the panel from the
 * progress store and the current level, and StartGame leaves the home panel and starts the level's
 * coroutine. Several panels can ask for the push view to be hidden; those requests are kept in
 * separate flags that must be released when the home panel is left or the scene goes.
 */
#include "game/rules/ChannelPolicy.h"
#include "game/ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/animation/Animator.h"
#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/platform/ChannelSdk.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/GameManager.h"
#include "game/drawing/DrawingArea.h"
#include "game/effects/GameSounds.h"
#include "game/enemies/RobotController.h"
#include "game/level/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/progress/DateManager.h"
#include "game/rules/Economy.h"
#include "game/rules/TimePolicy.h"
#include "game/services/AdsManager.h"
#include "game/services/NativeAdManger.h"
#include "game/services/VivoCenterController.h"
#include "game/stage/GameDate.h"
#include "game/ui/DrawingPanel.h"
#include "game/ui/GuidePanel.h"
#include "game/ui/ShopPanel.h"
#include "game/ui/SkinUnlockable.h"
#include "game/ui/UIManagerParts.h"
#include "game/ui/UIPlayer.h"

namespace game {

using namespace engine;
using namespace uimanager_parts;

STILLCUT_REGISTER_COMPONENT(UIManager);

void UIManager::Fields(FieldVisitor& v) {
    v("gm", gm);
    v("uiAnim", uiAnim);
    v("winSkin", winSkin);
    v("lvlTxt", lvlTxt);
    v("winProgressBar", winProgressBar);
    v("lastTimePlayBonus", lastTimePlayBonus);
    v("bonusImage", bonusImage);
    v("hostageSaved", hostageSaved);
    v("bonusSprite", bonusSprite);
    v("winSprite", winSprite);
    v("uiPlayer", uiPlayer);
    v("currentSkinToUnlock", currentSkinToUnlock);
    v("buttonRVCoin", buttonRVCoin);
    v("tutoImageToFade", tutoImageToFade);
    v("skinBuyWithRvIndice", skinBuyWithRvIndice);
    v("totalMoneyAcceuil", totalMoneyAcceuil);
    v("feverModeText", feverModeText);
    v("waveText", waveText);
    v("specialLvlImage", specialLvlImage);
    v("specialLvlTxtImage", specialLvlTxtImage);
    v("bossLvlImage", bossLvlImage);
    v("bossLvlTxtImage", bossLvlTxtImage);
    v("missionLvlImage", missionLvlImage);
    v("missionLvTxtImage", missionLvTxtImage);
    v("bonusLvlImage", bonusLvlImage);
    v("bonusLvlTxtImage", bonusLvlTxtImage);
    v("wavePanel", wavePanel);
    v("panelsSkins", panelsSkins);
    v("panelsSwords", panelsSwords);
    v("beginPanel", beginPanel);
    v("btn_yhfk", btn_yhfk);
    v("btn_kf", btn_kf);
    v("exitObj", exitObj);
    v("panelSet", panelSet);
    v("vivoButton", vivoButton);
    v("vivoOpen", vivoOpen);
    v("vivoDraw", vivoDraw);
    v("vivoPanel", vivoPanel);
    v("drawPanel", drawPanel);
    v("shopPanel", shopPanel);
    v("guidePanel", guidePanel);
    v("btn_moreGame", btn_moreGame);
    v("exchagePanel", exchagePanel);
    v("input_exchage_code", input_exchage_code);
    v("btn_exchage_ok", btn_exchage_ok);
    v("btn_paste", btn_paste);
    v("btn_copy", btn_copy);
    v("btn_Thakes", btn_Thakes);
    v("txt_code", txt_code);
    v("exchageCodePanel", exchageCodePanel);
    v("panelHostageKilled", panelHostageKilled);
    v("skipButton", skipButton);
    v("restartLoseObj", restartLoseObj);
    v("loseButton", loseButton);
    v("chooseLookAdButton", chooseLookAdButton);
    v("doubleCoinButton", doubleCoinButton);
    v("ennemiesKill", ennemiesKill);
    v("moneyWin", moneyWin);
    v("totalMoneyWinPanel", totalMoneyWinPanel);
    v("winImage", winImage);
    v("currentSkinToUnlockFill", currentSkinToUnlockFill);
    v("percentFillText", percentFillText);
    v("levelWin", levelWin);
    v("noThanksButton", noThanksButton);
    v("loseItButton", loseItButton);
    v("get10PercentSkinButton", get10PercentSkinButton);
    v("noThanks10Percent", noThanks10Percent);
    v("continueNextLvlButton", continueNextLvlButton);
    v("doubleCoinButton_AD", doubleCoinButton_AD);
    v("txt_hint", txt_hint);
    v("txt_pause", txt_pause);
    v("input_level", input_level);
    v("btn_gm", btn_gm);
    v("btnWeapon", btnWeapon);
    v("setisOn", setisOn);
    v("shortNotation", shortNotation);
    v("p_tip", p_tip);
    v("cur_tip", cur_tip);
    v("cur_time", cur_time);
    v("canTip", canTip);
}

// ---- creation and start-up

void UIManager::BindButton(Entity* root, const char* path, void (UIManager::*action)()) {
    if (!root) return;
    Entity* e = root->Find(path);
    // A null root means the scene does not use that group and passes silently; a root that lacks
    // the expected button is a wiring mistake and is logged.
    if (!e) {
        Log::Error("UIManager on " + GetEntity()->Path() + ": no button " + root->Path() + "/" + path);
        return;
    }
    BindButton(e, action);
}

void UIManager::BindButton(Entity* e, void (UIManager::*action)()) {
    if (!e) return;  // not wired in this scene
    Button* button = e->GetComponent<Button>();
    if (!button) {
        Log::Error("UIManager on " + GetEntity()->Path() + ": no button on " + e->Path());
        return;
    }
    // The listener keeps a Ref and tests it instead of holding a bare `this`, so a press that
    // comes after the manager is gone does nothing.
    Ref<UIManager> self(this);
    button->onClick.AddListener([self, action] {
        if (UIManager* ui = self.Get()) (ui->*action)();
    });
}

void UIManager::Awake() {
    const ChannelPolicy& channel = ChannelPolicy::Of(GlobalDate::channel);
    if (btn_yhfk) btn_yhfk->GetEntity()->SetActive(channel.gameCentre);
    if (btn_kf) btn_kf->GetEntity()->SetActive(channel.customerService);
    SetActive(btn_moreGame, channel.customerService);
    SetActive(btn_gm, GameDate::isDebug);
    DateManager& dm = Progress();
    // The weapon panel is offered from the second level on.
    SetActive(btnWeapon, dm.Level() > 0);
    // Shown to players who could still earn the reward: the channel has a game centre, this run
    // was not opened from it, and the reward skin is not owned yet. A run that was opened from it
    // gets the gift in Start instead.
    if (vivoButton)
        vivoButton->SetActive(channel.gameCentre && !OpenedFromVivoCenter() &&
                              !dm.GetValueOfSkinIndex(kGameCentreItem));
    BindButton(exitObj.Get(), "BtnContinue", &UIManager::OnClickClose);
    BindButton(exitObj.Get(), "BtnQuit", &UIManager::OnCloseGame);
    BindButton(buttonRVCoin.Get(), &UIManager::LookRewardVideoGetCoin);
    BindButton(doubleCoinButton.Get(), &UIManager::LookRewardVideoDoubleCoin);
    BindButton(noThanksButton.Get(), &UIManager::OnClickNormalDraw);
    BindButton(continueNextLvlButton.Get(), &UIManager::PickUpSkin);
    BindButton(loseItButton.Get(), &UIManager::LoseItSkin);
    BindButton(get10PercentSkinButton.Get(), &UIManager::LookRewardVideoGet10Percent);
    BindButton(noThanks10Percent.Get(), &UIManager::NoThanks10Percent);
    BindButton(skipButton.Get(), &UIManager::LookRewardVideoSkipLvl);
    BindButton(btnWeapon.Get(), &UIManager::ShowWeaponPanel);
    // The lose screen's cover restarts too once the restart group is up.
    if (loseButton) BindButton(loseButton->GetEntity(), &UIManager::LoseRestart);
    BindButton(restartLoseObj.Get(), "BtnRestart", &UIManager::LoseRestart);
    BindPanelButtons();
}

void UIManager::Start() {
    // The back key never leaves the game by itself: Update handles it.
    TimePolicy::Of(GetWorld()).SceneStarted();
    ActivationPushItem(true);
    StartCoroutine(OpenBanner());
    if (NativeAdManger* ads = NativeAdManger::Instance()) ads->ClearNativeAd();
    if (ChannelPolicy::Of(GlobalDate::channel).gameCentre && beginPanel && beginPanel->ActiveInHierarchy() &&
        OpenedFromVivoCenter()) {
        // The vivo game centre's reward for opening the game from it.
        DateManager& dm = Progress();
        const auto save = dm.OneSave();  // the gift's unlocks and selections together
        // Owning the skin is the record that the gift was given, so later starts skip the whole
        // block, panel included.
        if (!dm.GetValueOfSkinIndex(kGameCentreItem)) {
            ActivationPushItem(false);
            SetActive(vivoPanel, true);
            SetActive(vivoOpen, false);
            SetActive(vivoDraw, true);
            dm.SetValueOfSkinIndex(kGameCentreItem, 1);
            dm.SkinSelect(kGameCentreItem);
            // Checked apart from the skin: a player who already has this sword keeps the one now
            // selected, while a new sword is also put in hand.
            if (!dm.GetValueOfWeaponIndex(kGameCentreItem)) {
                dm.SetValueOfWeaponIndex(kGameCentreItem, 1);
                dm.WeaponSelect(kGameCentreItem);
            }
        }
    }
}

// The flag lives in GameDate, not in this component, so a manager created by a later scene load
// does not open the banner a second time. It is tested after the wait, so it reflects whatever
// happened during those three seconds.
Routine UIManager::OpenBanner() {
    co_await WaitForSeconds(3);
    if (!GameDate::isOpenBanner) {
        if (NativeAdManger* ads = NativeAdManger::Instance()) ads->OpenBanner();
        GameDate::isOpenBanner = true;
    }
}

// Keeps the push view hidden for as long as a guide hint is showing, then handles the back key.
// Once homeLeft_ is set the guide is no longer consulted; otherwise this could take back the hold
// that StartGame has just released.
void UIManager::Update() {
    // The hints' bubbles lie where the view's card would.
    if (const GuidePanel* guide = guidePanel.Get(); guide && !homeLeft_)
        HidePushView(guideHidesPush_, guide->Showing());
    if (!Input::GetKeyDown(keys::kEscape)) return;
    // A channel with an exit dialog of its own replaces the game's panel entirely: time, ads and
    // exitObj are left as they are.
    ChannelSdk* sdk = Services::Channel();
    if (sdk && sdk->HasExitDialog()) {
        Log::Info("---IsSupportExit");
        sdk->ShowExitDialog();
        return;
    }
    Log::Info("---Not SupportExit");
    // Paired with CloseExitPanel in OnClickClose, which has to run when the player decides to
    // stay.
    TimePolicy::Of(GetWorld()).OpenExitPanel();
    NativeAdManger* ads = NativeAdManger::Instance();
    if (ads && beginPanel && beginPanel->ActiveInHierarchy()) ads->ClosePushView();
    SetActive(exitObj, true);
    const int level = Progress().Level();
    const GameManager* g = gm.Get();
    const bool justWon = g && g->gameWin;
    // Level is a zero-based index. At 0 and 1 no ad is opened; at 2 it is opened unless the level
    // has just been won; from 3 on it is opened either way.
    if (ads && level >= 2 && !(level == 2 && justWon)) ads->OpenPlaqueAd("exit_game", 0);
    // Tested after the panel is already up, so a build without an ads manager still gets its exit
    // panel.
    if (!ads) return;
    if (ads->isOpenYs) ads->CloseNativeAd();
    ads->OpenNoYsView();
    if (!ChannelPolicy::Of(GlobalDate::channel).bannerStays) ads->CloseBanner();
}

// Settings, exchange panel and guide each have their own flag, so all three are let go here; one
// left set would go on asking for the view to be hidden.
void UIManager::ReleasePushHides() {
    HidePushView(settingsHidePush_, false);
    HidePushView(exchageHidesPush_, false);
    HidePushView(guideHidesPush_, false);
}

void UIManager::OnDestroy() {
    // A scene reload with a panel open (the debug level skip) must not leave the next home panel
    // without its view.
    ReleasePushHides();
}

// Undoes what Update did when it opened the exit panel. The push view comes back just when the
// home panel is showing, the same test under which it was closed, and the banner stays closed
// while isOpenYs is set.
void UIManager::OnClickClose() {
    TimePolicy::Of(GetWorld()).CloseExitPanel();
    NativeAdManger* ads = NativeAdManger::Instance();
    if (ads && beginPanel && beginPanel->ActiveInHierarchy()) ads->OpenPushView();
    SetActive(exitObj, false);
    if (!ads) return;
    ads->CloseNoYsView();
    if (!ads->isOpenYs && !ChannelPolicy::Of(GlobalDate::channel).bannerStays) ads->OpenBanner();
}

// With an ads manager the quit goes through it; without one the world is asked directly, so the
// button works in both setups.
void UIManager::OnCloseGame() {
    if (NativeAdManger* ads = NativeAdManger::Instance())
        ads->OnCloseGame();
    else
        GetWorld().RequestQuit();
}

// ---- per level

void UIManager::InitialiseUI() {
    DateManager& dm = Progress();
    winSkin = false;
    if (dm.NbrGA() <= 1)
        for (const Ref<Image>& image : tutoImageToFade)
            if (image) image->SetAlpha(0.8f);
    for (const Ref<Entity>& mark : winProgressBar) SetActive(mark, false);
    // The marks were all switched off above, so this lights the first ones afresh. With 3 games
    // done and 5 marks, marks 0 to 2 light up; a count beyond the number of marks stops at the
    // last one.
    for (int i = 0; i < dm.NbrGameInPallier() && i < static_cast<int>(winProgressBar.size()); ++i) {
        Entity* mark = winProgressBar[static_cast<size_t>(i)].Get();
        if (!mark) continue;
        mark->SetActive(true);
        if (Entity* slot = mark->Parent())
            if (Image* placeholder = slot->GetComponent<Image>()) placeholder->SetEnabled(false);
    }
    // Three labels show consecutive numbers: with NbrPallier at 4 they read 4, 5 and 6. Further
    // labels in the list are left alone.
    for (size_t i = 0; i < lvlTxt.size() && i < 3; ++i)
        if (lvlTxt[i]) lvlTxt[i]->text = std::to_string(dm.NbrPallier() + static_cast<int>(i));
    // This call builds the list of locked skins that the shop's unlock button depends on, so it
    // must come before the shop can be opened.
    if (shopPanel) shopPanel->UpdateShopPanel();
    if (drawPanel) drawPanel->UpdateWeaponPanel();
    if (totalMoneyAcceuil) totalMoneyAcceuil->text = FormatEveryThirdPower(shortNotation, dm.Money(), "N0");

    GameManager* g = gm.Get();
    if (Entity* coinOffer = buttonRVCoin.Get()) {
        const AdPacing* pacing = g ? g->adsManager.Get() : nullptr;
        NativeAdManger* ads = NativeAdManger::Instance();
        // The offer needs a ready video and a pacing record that shows it was not taken yet, and
        // it is held back from new players by the two counters.
        const bool offer = ads && ads->IsAdReady("home_mfzs") && pacing && !pacing->alreadyShowCoinRV &&
                           dm.NbrGA() >= 6 && pacing->trackingNbrLvl >= 2;
        coinOffer->SetActive(offer);
        if (offer) Tween::Scale(coinOffer, vec3(1), 0.25f);
    }

    LevelManager* lvl = g ? g->currentLvl.Get() : nullptr;
    // The labels above do not need a level; the kill rate and the badge below do.
    if (!g || !lvl) return;
    const Asset<Sprite>* badge = nullptr;
    const Asset<Sprite>* caption = nullptr;
    economy::LevelKind kind = economy::LevelKind::Plain;
    // The first match wins, so a level flagged both boss and bonus counts as boss. A boss robot on
    // the level is enough, even when isBossLvl is not set.
    if (lvl->isBossLvl || lvl->robotBossOfLvl) {
        kind = economy::LevelKind::Boss;
        badge = &bossLvlImage;
        caption = &bossLvlTxtImage;
    } else if (lvl->isBonusLvl) {
        kind = economy::LevelKind::Bonus;
        badge = &bonusLvlImage;
        caption = &bonusLvlTxtImage;
    } else if (lvl->isMissionLvl) {
        kind = economy::LevelKind::Mission;
        badge = &missionLvlImage;
        caption = &missionLvTxtImage;
    }
    // The rate is read from and written to the same field, so the result builds on what is already
    // there; this relies on one call per level.
    g->moneyWinForEachKill = economy::KillRate(g->moneyWinForEachKill, kind);
    // Despite the parameter's name, 1 is passed for bonus and mission levels as well: it means
    // that there is a badge to show.
    LvlBossUI(badge ? 1 : 0);
    // badge and caption are set together in each branch, so testing one is enough before using
    // both.
    if (badge) {
        if (specialLvlImage) specialLvlImage->sprite = *badge;
        if (specialLvlTxtImage) specialLvlTxtImage->sprite = *caption;
    }
}

void UIManager::LvlBossUI(int isBossLvl) {
    if (uiAnim) uiAnim->SetInteger("bossLvl", isBossLvl);
}

void UIManager::StartGame() {
    if (uiAnim) uiAnim->SetBool("gameStart", true);
    setisOn = true;
    ActivationPushItem(false);
    // After the level's own hide, so the view never shows in between.
    homeLeft_ = true;
    ReleasePushHides();
    // The coroutine is started on the game manager, so the level's sequence belongs to it and not
    // to this component.
    if (GameManager* g = gm.Get()) g->StartCoroutine(g->StartLvl());
}

// ---- home panel

void UIManager::LookRewardVideoGetCoin() {
    NativeAdManger* ads = NativeAdManger::Instance();
    if (!ads) return;
    Ref<UIManager> self(this);
    ads->OpenAd(kHomeCoinVideo, [self] {
        UIManager* ui = self.Get();
        GameManager* g = ui ? ui->gm.Get() : nullptr;
        if (!g) return;
        // InitialiseUI reads this flag, so the coin offer is not made again while the same pacing
        // record is in use.
        if (AdPacing* pacing = g->adsManager.Get()) pacing->alreadyShowCoinRV = true;
        g->rvForGetCoin = true;
        g->moneyWinRVGetCoin = economy::kVideoCoins;
        SetActive(ui->buttonRVCoin, false);
        // Emptying the reference makes InitialiseUI skip the offer altogether, so the button
        // cannot be switched on again by this manager.
        ui->buttonRVCoin = nullptr;
        g->RVGetCoinFinished();
    });
}

// ---- hooks

void UIManager::ShowMoneyLabels(const std::string& text) {
    // The text arrives already formatted. Both labels get the same string so that they never
    // disagree, and a label missing from the scene is skipped.
    if (totalMoneyAcceuil) totalMoneyAcceuil->text = text;
    if (totalMoneyWinPanel) totalMoneyWinPanel->text = text;
}

void UIManager::ClearWeaponDrawing() {
    if (DrawingPanel* panel = drawPanel.Get())
        if (DrawingArea* area = panel->drawingArea.Get()) area->ClearAll();
}

void UIManager::ShowWeaponPanel() {
    if (DrawingPanel* panel = drawPanel.Get()) panel->ShowWeaponPanel();
}

void UIManager::NextPanelSword(int panelToShow) {
    // Checked before any page is switched off, so a bad number leaves the current page on screen.
    // With 3 pages, 0 to 2 are accepted, while -1 and 3 are logged and ignored.
    if (panelToShow < 0 || panelToShow >= static_cast<int>(panelsSwords.size())) {
        std::string line = "UIManager: no sword page ";
        line.append(std::to_string(panelToShow)).append(" (").append(std::to_string(panelsSwords.size()));
        Log::Error(line.append(" pages)"));
        return;
    }
    for (const Ref<Entity>& page : panelsSwords) SetActive(page, false);
    SetActive(panelsSwords[static_cast<size_t>(panelToShow)], true);
}

void UIManager::RefreshPlayerPreview() {
    if (uiPlayer) uiPlayer->UpdatePlayerSkinWeapon();
}

}  // namespace game
