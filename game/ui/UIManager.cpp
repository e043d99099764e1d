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
#include "game/core/GameDate.h"
#include "game/core/GameManager.h"
#include "game/enemies/RobotController.h"
#include "game/level/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/progress/DateManager.h"
#include "game/services/AdsManager.h"
#include "game/services/NativeAdManger.h"
#include "game/services/VivoCenterController.h"
#include "game/drawing/DrawingArea.h"
#include "game/ui/DrawingPanel.h"
#include "game/ui/GuidePanel.h"
#include "game/ui/ShopPanel.h"
#include "game/ui/SkinUnlockable.h"
#include "game/ui/UIPlayer.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(UIManager);

namespace {
constexpr int kGameCentreItem = 39;

void SetActive(const Ref<Entity>& e, bool active) {
    if (e) e->SetActive(active);
}

bool OpenedFromVivoCenter() {
    VivoCenterController* vivo = SingletonBehaviour<VivoCenterController>::Instance();
    return vivo && vivo->IsOpenFromVivoCenter();
}

// Digits grouped by thousands with ',' and `decimals` places after '.', halves rounded away
// from zero (as the "N" formats of the game's number culture do).
std::string Grouped(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    std::string s = buf;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) s.erase(0, 1);
    const size_t dot = s.find('.');
    std::string whole = s.substr(0, dot);
    const std::string frac = dot == std::string::npos ? "" : s.substr(dot);
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<size_t>(i), ",");
    return (negative && rounded != 0 ? "-" : "") + whole + frac;
}

// "N0".."N9": the number of decimals; anything else is shown without decimals.
int DecimalsOf(const std::string& format) {
    if (format.size() == 2 && (format[0] == 'N' || format[0] == 'n') && format[1] >= '0' && format[1] <= '9')
        return format[1] - '0';
    return 0;
}
}  // namespace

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
    Ref<UIManager> self(this);
    button->onClick.AddListener([self, action] {
        if (UIManager* ui = self.Get()) (ui->*action)();
    });
}

void UIManager::Awake() {
    const std::string& channel = GlobalDate::channel;
    if (btn_yhfk) btn_yhfk->GetEntity()->SetActive(channel == "vivo");
    if (btn_kf) btn_kf->GetEntity()->SetActive(channel == "oppo");
    SetActive(btn_moreGame, channel == "oppo");
    SetActive(btn_gm, GameDate::isDebug);
    DateManager& dm = DateManager::Instance();
    // The weapon panel is offered from the second level on.
    SetActive(btnWeapon, dm.Level() > 0);
    if (vivoButton)
        vivoButton->SetActive(channel == "vivo" && !OpenedFromVivoCenter() &&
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
    GetWorld().time.timeScale = 1;
    ActivationPushItem(true);
    StartCoroutine(OpenBanner());
    if (NativeAdManger* ads = NativeAdManger::Instance()) ads->ClearNativeAd();
    if (GlobalDate::channel == "vivo" && beginPanel && beginPanel->ActiveInHierarchy() && OpenedFromVivoCenter()) {
        // The vivo game centre's reward for opening the game from it.
        DateManager& dm = DateManager::Instance();
        if (!dm.GetValueOfSkinIndex(kGameCentreItem)) {
            ActivationPushItem(false);
            SetActive(vivoPanel, true);
            SetActive(vivoOpen, false);
            SetActive(vivoDraw, true);
            dm.SetValueOfSkinIndex(kGameCentreItem, 1);
            dm.SkinSelect(kGameCentreItem);
            if (!dm.GetValueOfWeaponIndex(kGameCentreItem)) {
                dm.SetValueOfWeaponIndex(kGameCentreItem, 1);
                dm.WeaponSelect(kGameCentreItem);
            }
        }
    }
}

Routine UIManager::OpenBanner() {
    co_await WaitForSeconds(3);
    if (!GameDate::isOpenBanner) {
        if (NativeAdManger* ads = NativeAdManger::Instance()) ads->OpenBanner();
        GameDate::isOpenBanner = true;
    }
}

void UIManager::Update() {
    if (!Input::GetKeyDown(keys::kEscape)) return;
    ChannelSdk* sdk = Services::Channel();
    if (sdk && sdk->HasExitDialog()) {
        Log::Info("---IsSupportExit");
        sdk->ShowExitDialog();
        return;
    }
    Log::Info("---Not SupportExit");
    GetWorld().time.timeScale = 0;
    NativeAdManger* ads = NativeAdManger::Instance();
    if (ads && beginPanel && beginPanel->ActiveInHierarchy()) ads->ClosePushView();
    SetActive(exitObj, true);
    const int level = DateManager::Instance().Level();
    const GameManager* g = gm.Get();
    const bool justWon = g && g->gameWin;
    if (ads && level >= 2 && !(level == 2 && justWon)) ads->OpenPlaqueAd("exit_game", 0);
    if (!ads) return;
    if (ads->isOpenYs) ads->CloseNativeAd();
    ads->OpenNoYsView();
    if (GlobalDate::channel != "huawei") ads->CloseBanner();
}

void UIManager::OnClickClose() {
    GetWorld().time.timeScale = 1;
    NativeAdManger* ads = NativeAdManger::Instance();
    if (ads && beginPanel && beginPanel->ActiveInHierarchy()) ads->OpenPushView();
    SetActive(exitObj, false);
    if (!ads) return;
    ads->CloseNoYsView();
    if (!ads->isOpenYs && GlobalDate::channel != "huawei") ads->OpenBanner();
}

void UIManager::OnCloseGame() {
    if (NativeAdManger* ads = NativeAdManger::Instance())
        ads->OnCloseGame();
    else
        GetWorld().RequestQuit();
}

// ---- per level

void UIManager::InitialiseUI() {
    DateManager& dm = DateManager::Instance();
    winSkin = false;
    if (dm.NbrGA() <= 1)
        for (const Ref<Image>& image : tutoImageToFade)
            if (image) image->SetAlpha(0.8f);
    for (const Ref<Entity>& mark : winProgressBar) SetActive(mark, false);
    for (int i = 0; i < dm.NbrGameInPallier() && i < static_cast<int>(winProgressBar.size()); ++i) {
        Entity* mark = winProgressBar[static_cast<size_t>(i)].Get();
        if (!mark) continue;
        mark->SetActive(true);
        if (Entity* slot = mark->Parent())
            if (Image* placeholder = slot->GetComponent<Image>()) placeholder->SetEnabled(false);
    }
    for (size_t i = 0; i < lvlTxt.size() && i < 3; ++i)
        if (lvlTxt[i]) lvlTxt[i]->text = std::to_string(dm.NbrPallier() + static_cast<int>(i));
    if (shopPanel) shopPanel->UpdateShopPanel();
    if (drawPanel) drawPanel->UpdateWeaponPanel();
    if (totalMoneyAcceuil) totalMoneyAcceuil->text = FormatEveryThirdPower(shortNotation, dm.Money(), "N0");

    GameManager* g = gm.Get();
    if (Entity* coinOffer = buttonRVCoin.Get()) {
        const AdsManager* pacing = g ? g->adsManager.Get() : nullptr;
        NativeAdManger* ads = NativeAdManger::Instance();
        const bool offer = ads && ads->IsAdReady("home_mfzs") && pacing && !pacing->alreadyShowCoinRV &&
                           dm.NbrGA() >= 6 && pacing->trackingNbrLvl >= 2;
        coinOffer->SetActive(offer);
        if (offer) Tween::Scale(coinOffer, vec3(1), 0.25f);
    }

    LevelManager* lvl = g ? g->currentLvl.Get() : nullptr;
    if (!g || !lvl) return;
    g->moneyWinForEachKill = std::trunc(g->moneyWinForEachKill);
    const Asset<Sprite>* badge = nullptr;
    const Asset<Sprite>* caption = nullptr;
    if (lvl->isBossLvl || lvl->robotBossOfLvl) {
        g->moneyWinForEachKill *= 1.5f;
        badge = &bossLvlImage;
        caption = &bossLvlTxtImage;
    } else if (lvl->isBonusLvl) {
        g->moneyWinForEachKill *= 3;
        badge = &bonusLvlImage;
        caption = &bonusLvlTxtImage;
    } else if (lvl->isMissionLvl) {
        badge = &missionLvlImage;
        caption = &missionLvTxtImage;
    }
    LvlBossUI(badge ? 1 : 0);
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
    if (GameManager* g = gm.Get()) g->StartCoroutine(g->StartLvl());
}

// ---- HUD banners

bool UIManager::PlayerDoneWithLevel() const {
    const GameManager* g = gm.Get();
    const PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    return p && (p->isDie || p->isWin);
}

void UIManager::PlayBonus() {
    if (PlayerDoneWithLevel()) return;
    GameManager* g = gm.Get();
    if (PlayerController* p = g ? g->currentPlayer.Get() : nullptr) ++p->nbrKill;
    const float now = static_cast<float>(GetWorld().time.unscaledTime);
    // Kills close together are all counted, but share one banner.
    if (!(now > lastTimePlayBonus + 0.5f)) return;
    if (hostageSaved) hostageSaved->SetEnabled(false);
    if (Image* image = bonusImage.Get()) {
        image->SetEnabled(true);
        if (!bonusSprite.empty()) {
            image->sprite = bonusSprite[static_cast<size_t>(Random::Range(0, static_cast<int>(bonusSprite.size())))];
            image->SetNativeSize();
        }
    }
    if (feverModeText) feverModeText->GetEntity()->SetActive(false);
    SetActive(wavePanel, false);
    if (uiAnim) uiAnim->Play("Bonus", 0);
    lastTimePlayBonus = now;
}

void UIManager::PlayFeverMode() {
    if (PlayerDoneWithLevel()) return;
    if (hostageSaved) hostageSaved->SetEnabled(false);
    if (bonusImage) bonusImage->SetEnabled(false);
    if (feverModeText) feverModeText->GetEntity()->SetActive(true);
    SetActive(wavePanel, false);
    if (uiAnim) uiAnim->Play("Bonus", 0);
    lastTimePlayBonus = static_cast<float>(GetWorld().time.unscaledTime);
}

void UIManager::PlayWave() {
    if (PlayerDoneWithLevel()) return;
    if (hostageSaved) hostageSaved->SetEnabled(false);
    if (bonusImage) bonusImage->SetEnabled(false);
    if (feverModeText) feverModeText->GetEntity()->SetActive(false);
    SetActive(wavePanel, true);
    const GameManager* g = gm.Get();
    const LevelManager* lvl = g ? g->currentLvl.Get() : nullptr;
    if (waveText && lvl) waveText->text = "关卡 " + std::to_string(lvl->currentWave + 1) + "/3";
    if (uiAnim) uiAnim->Play("Bonus", 0);
    lastTimePlayBonus = static_cast<float>(GetWorld().time.unscaledTime);
}

void UIManager::PlayHostageSaved() {
    if (PlayerDoneWithLevel()) return;
    if (hostageSaved) hostageSaved->SetEnabled(true);
    if (bonusImage) bonusImage->SetEnabled(false);
    if (feverModeText) feverModeText->GetEntity()->SetActive(false);
    if (uiAnim) uiAnim->Play("Bonus", 0);
}

// ---- panels and tips

void UIManager::ShowPanel(Entity* panelToShow) {
    if (!panelToShow) return;
    Ref<Entity> panel(panelToShow);
    Tween::Scale(panelToShow, vec3(1), 0.25f).OnStart([panel] {
        if (panel) panel->SetActive(true);
    });
}

void UIManager::ClosePanel(Entity* panelToClose) {
    if (!panelToClose) return;
    Ref<Entity> panel(panelToClose);
    Tween::Scale(panelToClose, vec3(0), 0.25f).OnComplete([panel] {
        if (panel) panel->SetActive(false);
    });
}

void UIManager::PopTip(const std::string& txt_tip) {
    if (!canTip) return;
    cur_tip = txt_tip;
    Entity* tpl = p_tip.Get();
    if (!tpl) {
        Log::Error("UIManager on " + GetEntity()->Path() + ": no tip template (p_tip); tip \"" + txt_tip +
                   "\" not shown");
        return;
    }
    World& world = GetWorld();
    Entity* copy = world.Instantiate(tpl, tpl->Parent());
    if (Text* label = copy->GetComponentInChildren<Text>(true)) label->text = txt_tip;
    copy->SetActive(true);
    RectTransform* rt = copy->GetComponent<RectTransform>();
    if (!rt) {
        Log::Error("UIManager: tip template " + tpl->Path() + " has no RectTransform");
        Destroy(copy);
        return;
    }
    Image* image = copy->GetComponent<Image>();
    auto get = [rt] { return rt->anchoredPosition; };
    auto set = [rt](vec2 p) { rt->anchoredPosition = p; };
    Ref<UIManager> self(this);
    Ref<Entity> copyRef(copy);
    // Real time: tips must move while the level is frozen under a lifted thumb.
    Tween::AnchoredMoveY(get, set, 100, 0.3f, rt).SetIgnoreTimeScale(true).OnStart([self, copyRef] {
        UIManager* ui = self.Get();
        if (!ui) return;
        ui->canTip = false;
        if (copyRef) copyRef->SetActive(true);
        ui->cur_time = static_cast<float>(ui->GetWorld().time.time);
        Log::Info("time:" + std::to_string(ui->cur_time));
    });
    if (image)
        Tween::Fade([image] { return image->color.a; }, [image](float a) { image->SetAlpha(a); }, 0.3f, 0.3f, image)
            .SetDelay(0.5f)
            .SetIgnoreTimeScale(true);
    Tween::AnchoredMoveY(get, set, 300, 0.3f, rt)
        .SetDelay(0.5f)
        .SetIgnoreTimeScale(true)
        .OnComplete([self, copyRef] {
            if (UIManager* ui = self.Get()) ui->canTip = true;
            if (copyRef) Destroy(copyRef.Get());
        });
}

void UIManager::ActivationPushItem(bool enabled) {
    NativeAdManger* ads = NativeAdManger::Instance();
    if (enabled) {
        if (ads) ads->OpenPushView();
        return;
    }
    Log::Info("隐藏互推");
    if (ads) ads->ClosePushView();
}

std::string UIManager::FormatEveryThirdPower(const std::vector<std::string>& notations, float target,
                                             const std::string& lowDecimalFormat) {
    if (target < 10000) return Grouped(target, DecimalsOf(lowDecimalFormat));
    double q = static_cast<double>(target) / 1000.0;
    size_t index = 1;
    while (std::nearbyint(q) >= 1000) {  // the default rounding mode takes halves to the even
        q /= 1000.0;
        ++index;
    }
    if (index >= notations.size()) return "";
    return Grouped(q, 1) + notations[index];
}

// ---- win screen

namespace {
constexpr const char* kDoubleCoinVideo = "double_mfzs";
constexpr const char* kSkipVideo = "level_fail_mfzs";
constexpr const char* kHomeCoinVideo = "home_mfzs";
constexpr float kHomeCoinReward = 150;

void ScaleToZero(Entity* e) {
    if (e) e->transform.SetLocalScale(vec3(0));
}

void ScaleIn(Entity* e, float delay = 0) {
    if (e) Tween::Scale(e, vec3(1), 0.25f).SetDelay(delay);
}

// Whole coin amounts as digits, without grouping ("450").
std::string Whole(float coins) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(std::trunc(coins)));
    return buf;
}

int CurrentLevel() {
    return DateManager::Instance().Level();
}
bool OnOppo() {
    return GlobalDate::channel == "oppo";
}
}  // namespace

bool UIManager::AdReady(const std::string& placement) const {
    if (NativeAdManger* ads = NativeAdManger::Instance()) return ads->IsAdReady(placement);
    ChannelSdk* sdk = Services::Channel();
    return sdk && sdk->IsAdReady(placement);
}

float UIManager::BaseReward() const {
    const GameManager* g = gm.Get();
    const PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    const float rate = g ? g->moneyWinForEachKill : 0;
    const float kills = p ? static_cast<float>(p->nbrKill) : 0;
    return std::trunc(10 + rate * kills);
}

float UIManager::TripleReward() const {
    const GameManager* g = gm.Get();
    const PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    const float rate = g ? g->moneyWinForEachKill : 0;
    const float kills = p ? static_cast<float>(p->nbrKill) : 0;
    return std::trunc(3 * (10 + rate * kills));
}

void UIManager::FreezePlayer() {
    // The character keeps the pose it had when the screen settled.
    GameManager* g = gm.Get();
    PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    if (p && p->playerAnimator) p->playerAnimator->SetEnabled(false);
}

Routine UIManager::WinUI() {
    // Runs at once inside the win sequence, before the level index moves on.
    const std::string placement = kDoubleCoinVideo;
    if (winImage && !winSprite.empty())
        winImage->sprite =
            winSprite[static_cast<size_t>(Random::Range(0, static_cast<int>(winSprite.size())))];
    ChangechooseLookAdWin();
    const GameManager* g = gm.Get();
    const PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    if (ennemiesKill) ennemiesKill->text = "X" + std::to_string(p ? p->nbrKill : 0);
    if (totalMoneyWinPanel)
        totalMoneyWinPanel->text =
            FormatEveryThirdPower(shortNotation, DateManager::Instance().Money(), "N0");
    if (uiAnim) uiAnim->Play("Win");
    co_await WaitForSecondsRealtime(2);

    // From here on the level index is the next level's.
    const int level = CurrentLevel();
    float delay = 0;
    if (level > 3 && AdReady(placement)) {
        ScaleIn(doubleCoinButton.Get());
        delay = 1;
    }
    if (Entity* plain = noThanksButton.Get()) {
        Ref<UIManager> self(this);
        Tween::Scale(plain, vec3(1), 0.25f).SetDelay(delay).OnComplete([self] {
            if (self) self->FreezePlayer();
        });
    }
    NativeAdManger* ads = NativeAdManger::Instance();
    if (ads && level > 1 && OnOppo()) ads->OpenPlaqueAd("level_win", 0);
    if (ads) ads->OpenNativeAd(0);
}

void UIManager::ChangechooseLookAdWin() {
    if (!moneyWin) return;
    const float base = BaseReward();
    moneyWin->text = "+" + Whole(CurrentLevel() < 4 ? 3 * base : base);
}

void UIManager::LookRewardVideoDoubleCoin() {
    const int level = CurrentLevel();
    Log::Info("GetNbrGameGeneralV20:" + std::to_string(level));
    if (chooseLookAdButton && chooseLookAdButton->IsOn() && level > 3) {
        Log::Error("看广告");
        OnClickDoubleDraw();
    } else {
        Log::Error("普通领取");
        OnClickNormalDraw();
    }
}

void UIManager::OnClickDoubleDraw() {
    NativeAdManger* ads = NativeAdManger::Instance();
    if (!ads) return;
    Ref<UIManager> self(this);
    ads->OpenAd(kDoubleCoinVideo, [self] {
        UIManager* ui = self.Get();
        GameManager* g = ui ? ui->gm.Get() : nullptr;
        if (!g) return;  // the screen is gone: nothing left to pay for
        g->rvForDoubleCoin = true;
        g->moneyWinRVDoubleCoin = ui->TripleReward();
        const std::string& channel = GlobalDate::channel;
        if (channel == "TapTap" || channel == "ad4399") {
            SetActive(ui->doubleCoinButton_AD, false);
            SetActive(ui->noThanksButton, false);
        } else {
            SetActive(ui->doubleCoinButton, false);
            if (ui->chooseLookAdButton) ui->chooseLookAdButton->GetEntity()->SetActive(false);
        }
        g->RVDoubleCoinFinished();
    });
}

void UIManager::OnClickNormalDraw() {
    DateManager& dm = DateManager::Instance();
    const int level = dm.Level();
    dm.Money(dm.Money() + (level <= 3 ? TripleReward() : BaseReward()));
    NoThanksWin();
    NativeAdManger* ads = NativeAdManger::Instance();
    if (ads && level >= 2 && !OnOppo()) ads->OpenPlaqueAd("level_win", 0);
}

void UIManager::NoThanksWin() {
    if (NativeAdManger* ads = NativeAdManger::Instance()) ads->CloseNativeAd();
    ScaleToZero(noThanksButton.Get());
    if (chooseLookAdButton) ScaleToZero(chooseLookAdButton->GetEntity());
    Restart();
}

void UIManager::Restart() {
    GameManager* g = gm.Get();
    if (AdsManager* pacing = g ? g->adsManager.Get() : nullptr) ++pacing->trackingNbrLvl;
    GetWorld().LoadScene(1);
}

// ---- skin-unlock bar

void UIManager::Get10PercentSkin() {
    StartCoroutine(Get10Percent());
}

Routine UIManager::Get10Percent() {
    ScaleToZero(noThanks10Percent.Get());
    ScaleToZero(noThanksButton.Get());
    ScaleToZero(loseItButton.Get());
    if (!currentSkinToUnlock) {
        ScaleIn(continueNextLvlButton.Get());
        co_return;
    }
    Image* bar = currentSkinToUnlockFill.Get();
    const float start = bar ? bar->FillAmount() : 0;
    const float target = std::clamp(start + 0.2f, 0.0f, 1.0f);
    if (target >= 1) {
        if (levelWin) {
            levelWin->text = "CONGRATS";
            Tween::PunchScale(levelWin->GetEntity(), vec3(0.5f), 1);
        }
        winSkin = true;
    }
    auto show = [this](float fill) {
        if (Image* b = currentSkinToUnlockFill.Get()) b->SetFillAmount(fill);
        if (percentFillText)
            percentFillText->text = std::to_string(static_cast<int>(std::trunc(fill * 100))) + "%";
    };
    float elapsed = 0;
    while (elapsed < 1) {
        show(start + (target - start) * (elapsed / 1));
        elapsed += GetWorld().time.deltaTime;
        co_await NextFrame{};
    }
    show(target);
    co_await NextFrame{};
    ScaleIn(continueNextLvlButton.Get());
}

void UIManager::NoThanks10Percent() {
    ScaleToZero(noThanks10Percent.Get());
    ScaleToZero(get10PercentSkinButton.Get());
    Restart();
}

void UIManager::LoseItSkin() {
    Restart();
}

void UIManager::PickUpSkin() {
    Restart();
}

void UIManager::LookRewardVideoGet10Percent() {
    if (!AdReady("")) return;
    if (GameManager* g = gm.Get()) g->rvFor10Percent = true;
    SetActive(get10PercentSkinButton, false);
}

void UIManager::LookRewardVideoGetSkin() {
    if (!AdReady("")) return;
    if (GameManager* g = gm.Get()) g->rvForGetSkin = true;
}

void UIManager::LookRewardVideoBuySkin(int indice) {
    if (!AdReady("")) return;
    if (GameManager* g = gm.Get()) g->rvBuySkin = true;
    skinBuyWithRvIndice = indice;
}

// ---- lose screen

void UIManager::LoseUI() {
    if (AdReady(kSkipVideo)) {
        // The skip offer comes first; the restart group follows once the cover has faded.
        Button* cover = loseButton.Get();
        Image* coverImage = cover ? cover->GetEntity()->GetComponent<Image>() : nullptr;
        if (cover) cover->interactable = false;
        ScaleIn(skipButton.Get());
        Ref<UIManager> self(this);
        Ref<Button> coverRef(cover);
        auto settled = [self, coverRef] {
            UIManager* ui = self.Get();
            if (!ui) return;
            SetActive(ui->restartLoseObj, true);
            if (coverRef) coverRef->interactable = true;
            ui->FreezePlayer();
        };
        if (coverImage)
            Tween::Fade([coverImage] { return coverImage->color.a; },
                        [coverImage](float a) { coverImage->SetAlpha(a); }, 0, 2, coverImage)
                .OnComplete(settled);
        else
            settled();
    } else {
        SetActive(restartLoseObj, true);
        FreezePlayer();
    }
    NativeAdManger* ads = NativeAdManger::Instance();
    if (ads && CurrentLevel() > 1 && OnOppo()) ads->OpenPlaqueAd("level_fail", 0);
    if (ads) ads->OpenNativeAd(0);
    if (uiAnim) uiAnim->Play("Lose");
}

void UIManager::LoseRestart() {
    NativeAdManger* ads = NativeAdManger::Instance();
    if (ads) ads->CloseNativeAd();
    Restart();
    if (ads && CurrentLevel() > 1 && !OnOppo()) ads->OpenPlaqueAd("level_fail", 0);
}

void UIManager::LookRewardVideoSkipLvl() {
    if (!AdReady(kSkipVideo)) {
        PopTip("视频广告未准备好，请稍等！");
        return;
    }
    NativeAdManger* ads = NativeAdManger::Instance();
    if (!ads) return;
    ads->CloseNativeAd();
    Ref<UIManager> self(this);
    ads->OpenAd(kSkipVideo, [self] {
        UIManager* ui = self.Get();
        GameManager* g = ui ? ui->gm.Get() : nullptr;
        if (!g) return;
        g->rvForSkipLvl = true;
        SetActive(ui->skipButton, false);
        SetActive(ui->restartLoseObj, false);
        g->RVSkipLvlFinished();
    });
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
        if (AdsManager* pacing = g->adsManager.Get()) pacing->alreadyShowCoinRV = true;
        g->rvForGetCoin = true;
        g->moneyWinRVGetCoin = kHomeCoinReward;
        SetActive(ui->buttonRVCoin, false);
        ui->buttonRVCoin = nullptr;
        g->RVGetCoinFinished();
    });
}

// ---- hooks

void UIManager::ShowMoneyLabels(const std::string& text) {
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
