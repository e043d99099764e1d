// The UI manager's result screens: the win screen and its claims, the skin-unlock bar, the lose
// screen.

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

// ---- win screen

namespace {
// Names the same video for the readiness test in WinUI and for OpenAd in OnClickDoubleDraw. If the
// two differed, the button could be offered for a video that is not ready.
constexpr const char* kDoubleCoinVideo = "double_mfzs";
constexpr const char* kSkipVideo = "level_fail_mfzs";

void ScaleToZero(Entity* e) {
    // Hidden by size, not switched off: the entity stays active, so ScaleIn can grow it back from
    // zero.
    if (e) e->transform.SetLocalScale(vec3(0));
}

void ScaleIn(Entity* e, float delay = 0) {
    if (e) Tween::Scale(e, vec3(1), 0.25f).SetDelay(delay);
}

// Whole coin amounts as digits, without grouping ("450").
std::string Whole(float coins) {
    char buf[64];
    // "%.0f" alone would round, so the fraction is cut first: 449.7 reads "449", not "450". The
    // largest float has 39 digits and fits the buffer.
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(std::trunc(coins)));
    return buf;
}

int CurrentLevel() {
    return Progress().Level();
}
// The win and lose interstitials come with the screen rather than with the player's choice.
bool InterstitialOnOpen() {
    // Read at both ends of a result: WinUI and LoseUI open the interstitial when this is true,
    // OnClickNormalDraw and LoseRestart when it is false. One setting thus picks one of the two
    // moments.
    return ChannelPolicy::Of(GlobalDate::channel).interstitialOnScreenOpen;
}
}  // namespace

bool UIManager::AdReady(const std::string& placement) const {
    // The ad manager's answer is final where there is one; the channel SDK is asked only without
    // it. With neither, no video counts as ready.
    if (NativeAdManger* ads = NativeAdManger::Instance()) return ads->IsAdReady(placement);
    ChannelSdk* sdk = Services::Channel();
    return sdk && sdk->IsAdReady(placement);
}

float UIManager::BaseReward() const {
    const GameManager* g = gm.Get();
    const PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    return economy::BaseReward(g ? g->moneyWinForEachKill : 0, p ? p->nbrKill : 0);
}

float UIManager::TripleReward() const {
    const GameManager* g = gm.Get();
    const PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    return economy::TripleReward(g ? g->moneyWinForEachKill : 0, p ? p->nbrKill : 0);
}

// Called once the screen has finished arriving: after the plain button has grown on the win
// screen, and on the lose screen after the cover's fade, or at once when no video is ready.
void UIManager::FreezePlayer() {
    // The character keeps the pose it had when the screen settled.
    GameManager* g = gm.Get();
    PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    if (p && p->playerAnimator) p->playerAnimator->SetEnabled(false);
}

Routine UIManager::WinUI() {
    // Runs at once inside the win sequence, before the level index moves on.
    levelWon_ = CurrentLevel();
    const std::string placement = kDoubleCoinVideo;
    // The emptiness test comes first because the random index needs at least one sprite; with
    // none, the image keeps the picture it has.
    if (winImage && !winSprite.empty())
        winImage->sprite =
            winSprite[static_cast<size_t>(Random::Range(0, static_cast<int>(winSprite.size())))];
    // Must follow the assignment of levelWon_, since the amount it writes depends on the level
    // just won.
    ChangechooseLookAdWin();
    const GameManager* g = gm.Get();
    const PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    if (ennemiesKill) ennemiesKill->text = std::string("X").append(std::to_string(p ? p->nbrKill : 0));
    if (totalMoneyWinPanel)
        totalMoneyWinPanel->text =
            FormatEveryThirdPower(shortNotation, Progress().Money(), "N0");
    if (uiAnim) uiAnim->Play("Win");
    co_await WaitForSecondsRealtime(2);

    // From here on the level index is the next level's.
    const int level = CurrentLevel();
    float delay = 0;
    // The video offer comes first and the plain button a second later; without an offer the plain
    // button grows at once. The level here is already the next one: after winning level 3 it is 4,
    // so the offer can appear.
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
    if (ads && level > 1 && InterstitialOnOpen()) ads->OpenPlaqueAd("level_win", 0);
    if (ads) ads->OpenNativeAd(0);
}

void UIManager::ChangechooseLookAdWin() {
    if (!moneyWin) return;
    // Appended, not "+" + text: g++ 12 warns (-Wrestrict) on a literal put before a temporary.
    moneyWin->text = std::string("+").append(Whole(WinReward()));
}

float UIManager::WinReward() const {
    // A negative levelWon_ means WinUI has not run yet. Afterwards the stored level decides,
    // because the current one has moved on and could give a different answer about the free
    // tripling between showing the amount and paying it.
    const int won = levelWon_ >= 0 ? levelWon_ : CurrentLevel();
    return economy::TripledForFree(won) ? TripleReward() : BaseReward();
}

void UIManager::LookRewardVideoDoubleCoin() {
    const int level = CurrentLevel();
    Log::Info("GetNbrGameGeneralV20:" + std::to_string(level));
    // The toggle alone is not enough: up to level 3 the plain claim is taken, matching WinUI,
    // which offers the video only above that level.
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
    // Nothing is paid at the click; the claim is made in the callback. The manager is looked up
    // there again, because the scene may have changed while the video played.
    ads->OpenAd(kDoubleCoinVideo, [self] {
        UIManager* ui = self.Get();
        GameManager* g = ui ? ui->gm.Get() : nullptr;
        if (!g) return;  // the screen is gone: nothing left to pay for
        if (ui->winClaimed_) return;  // the plain claim was taken while the video played
        ui->winClaimed_ = true;
        g->rvForDoubleCoin = true;
        // Flag and amount are put on the game manager before RVDoubleCoinFinished is called, as
        // the call itself passes neither.
        g->moneyWinRVDoubleCoin = ui->TripleReward();
        if (ChannelPolicy::Of(GlobalDate::channel).videoClaimHidesAdPair) {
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
    if (winClaimed_) return;
    // Set before anything is paid, so a second tap pays nothing and a video callback that arrives
    // later finds the win already claimed.
    winClaimed_ = true;
    DateManager& dm = Progress();
    const auto save = dm.OneSave();  // the claim is one save, whatever else it comes to touch
    // Read before NoThanksWin starts the scene change, for the interstitial test at the end.
    const int level = dm.Level();
    dm.Money(dm.Money() + WinReward());
    sounds::Play(sounds::kCoin);
    NoThanksWin();
    NativeAdManger* ads = NativeAdManger::Instance();
    if (ads && level >= 2 && !InterstitialOnOpen()) ads->OpenPlaqueAd("level_win", 0);
}

void UIManager::NoThanksWin() {
    if (NativeAdManger* ads = NativeAdManger::Instance()) ads->CloseNativeAd();
    ScaleToZero(noThanksButton.Get());
    if (chooseLookAdButton) ScaleToZero(chooseLookAdButton->GetEntity());
    Restart();
}

void UIManager::Restart() {
    // A second tap while the scene loads would count another restart in the ad pacing and ask for
    // the scene again.
    if (restarting_) return;
    restarting_ = true;
    GameManager* g = gm.Get();
    // Held at its top: the pacing only asks whether two restarts have been made.
    if (AdPacing* pacing = g ? g->adsManager.Get() : nullptr)
        pacing->trackingNbrLvl = DateManager::AddCounted(pacing->trackingNbrLvl, 1);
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
    // With no skin to work towards there is no bar to fill, so only the way on to the next level
    // is shown.
    if (!currentSkinToUnlock) {
        ScaleIn(continueNextLvlButton.Get());
        co_return;
    }
    Image* bar = currentSkinToUnlockFill.Get();
    const float start = bar ? bar->FillAmount() : 0;
    // One step is a fifth of the bar, despite the method's name: 0.4 goes to 0.6, and 0.9 is held
    // at 1, which wins the skin.
    const float target = std::clamp(start + 0.2f, 0.0f, 1.0f);
    if (target >= 1) {
        if (levelWin) {
            levelWin->text = "CONGRATS";
            Tween::PunchScale(levelWin->GetEntity(), vec3(0.5f), 1);
        }
        winSkin = true;
    }
    // Looks the bar up on each call, as it may go away between frames. The percentage is cut, not
    // rounded, so 0.999 still reads 99%.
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
    // The loop stops at the first frame past one second without drawing it, so the exact target
    // has to be shown here.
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
        // Switched off so that a tap during the two-second fade does not press it; `settled`
        // switches it on again. Without an image to fade, `settled` runs at once.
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
    if (ads && CurrentLevel() > 1 && InterstitialOnOpen()) ads->OpenPlaqueAd("level_fail", 0);
    if (ads) ads->OpenNativeAd(0);
    if (uiAnim) uiAnim->Play("Lose");
}

void UIManager::LoseRestart() {
    // Restart has the same guard, but it would leave only Restart: a second tap would still go on
    // to the interstitial below.
    if (restarting_) return;
    NativeAdManger* ads = NativeAdManger::Instance();
    if (ads) ads->CloseNativeAd();
    Restart();
    if (ads && CurrentLevel() > 1 && !InterstitialOnOpen()) ads->OpenPlaqueAd("level_fail", 0);
}

void UIManager::LookRewardVideoSkipLvl() {
    // Asked again at the click, since the video that was ready when LoseUI showed the button may
    // no longer be.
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
        // As with the double claim, the flag is set before the manager is told that the video has
        // finished.
        g->rvForSkipLvl = true;
        SetActive(ui->skipButton, false);
        SetActive(ui->restartLoseObj, false);
        g->RVSkipLvlFinished();
    });
}

}  // namespace game
