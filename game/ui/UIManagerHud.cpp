// The UI manager's HUD: kill, wave, fever and hostage banners; panels shown and closed; tips.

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

namespace {
// Digits grouped by thousands with ',' and `decimals` places after '.', halves rounded away
// from zero (as the "N" formats of the game's number culture do).
std::string Grouped(double value, int decimals) {
    // Rounding happens here on the scaled value, because std::round takes halves away from zero
    // while printf may settle an exact tie the other way: 12.25 with one decimal becomes 122.5,
    // then 123, then 12.3. The printing below then only writes out a value already rounded.
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    // Large enough for any finite double: at most 309 digits before the point, plus a sign, the
    // point and up to nine decimals.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    std::string s = buf;
    const bool negative = !s.empty() && s[0] == '-';
    // The sign must go before the digits are counted, or -100 would be grouped as "-,100".
    if (negative) s.erase(0, 1);
    const size_t dot = s.find('.');
    const std::string whole = s.substr(0, dot);
    const std::string frac = dot == std::string::npos ? "" : s.substr(dot);
    // Built by appending rather than inserting separators in place: g++ 12 sees a possible
    // overlap (-Wrestrict) in string::insert of a literal into a string of unknown length.
    std::string out;
    out.reserve(whole.size() + whole.size() / 3 + frac.size() + 1);
    // A small negative can round to minus zero, which prints with a sign but compares equal to 0,
    // so -0.3 without decimals comes out as "0".
    if (negative && rounded != 0) out += '-';
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three; for 12345
        // that is at i = 2, giving "12,345". The i > 0 test prevents a leading comma in "123".
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    out += frac;
    return out;
}

// "N0".."N9": the number of decimals; anything else is shown without decimals.
int DecimalsOf(const std::string& format) {
    // Exactly two characters are accepted, so "N2" gives 2 while "N10" and an empty format fall
    // through to 0.
    if (format.size() == 2 && (format[0] == 'N' || format[0] == 'n') && format[1] >= '0' && format[1] <= '9')
        return format[1] - '0';
    return 0;
}
}  // namespace

// ---- HUD banners

bool UIManager::PlayerDoneWithLevel() const {
    const GameManager* g = gm.Get();
    const PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    // Without a game manager or a current player this is false, so the banners still play.
    return p && (p->isDie || p->isWin);
}

void UIManager::PlayBonus() {
    if (PlayerDoneWithLevel()) return;
    GameManager* g = gm.Get();
    // The kill is counted before the time check below, so throttling the banner never loses a
    // kill.
    if (PlayerController* p = g ? g->currentPlayer.Get() : nullptr) ++p->nbrKill;
    const float now = static_cast<float>(GetWorld().time.unscaledTime);
    // Kills close together are all counted, but share one banner.
    if (!(now > lastTimePlayBonus + 0.5f)) return;
    if (hostageSaved) hostageSaved->SetEnabled(false);
    if (Image* image = bonusImage.Get()) {
        image->SetEnabled(true);
        if (!bonusSprite.empty()) {
            image->sprite = bonusSprite[static_cast<size_t>(Random::Range(0, static_cast<int>(bonusSprite.size())))];
            // The size is taken from the sprite just assigned, so this has to follow the
            // assignment.
            image->SetNativeSize();
        }
    }
    if (feverModeText) feverModeText->GetEntity()->SetActive(false);
    SetActive(wavePanel, false);
    // The four banners share this one animation; what the player sees depends on which elements
    // were switched on or off beforehand.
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
    // Stamping the time here holds back the kill banner for half a second, so a kill right after
    // does not replace this one.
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
    // currentWave counts from zero, so wave 0 reads "1/3"; the total is fixed in the text. Without
    // a level the label keeps its previous text.
    if (waveText && lvl) waveText->text = "关卡 " + std::to_string(lvl->currentWave + 1) + "/3";
    if (uiAnim) uiAnim->Play("Bonus", 0);
    lastTimePlayBonus = static_cast<float>(GetWorld().time.unscaledTime);
}

void UIManager::PlayHostageSaved() {
    if (PlayerDoneWithLevel()) return;
    if (hostageSaved) hostageSaved->SetEnabled(true);
    if (bonusImage) bonusImage->SetEnabled(false);
    if (feverModeText) feverModeText->GetEntity()->SetActive(false);
    // The banners share one place: the wave's panel would lie over the hostage's text.
    SetActive(wavePanel, false);
    if (uiAnim) uiAnim->Play("Bonus", 0);
}

// ---- panels and tips

void UIManager::ShowPanel(Entity* panelToShow) {
    if (!panelToShow) return;
    Ref<Entity> panel(panelToShow);
    // The panel is activated as the tween starts, so its growth is visible.
    Tween::Scale(panelToShow, vec3(1), 0.25f).OnStart([panel] {
        if (panel) panel->SetActive(true);
    });
}

void UIManager::ClosePanel(Entity* panelToClose) {
    if (!panelToClose) return;
    Ref<Entity> panel(panelToClose);
    // Deactivation waits for the end so the shrinking can be seen. The scale stays at zero, from
    // where ShowPanel grows the panel again.
    Tween::Scale(panelToClose, vec3(0), 0.25f).OnComplete([panel] {
        if (panel) panel->SetActive(false);
    });
}

void UIManager::PopTip(const std::string& txt_tip) {
    // The flag drops when the first tween starts and rises when the last one completes; a tip
    // refused here is not queued.
    if (!canTip) return;
    cur_tip = txt_tip;
    Entity* tpl = p_tip.Get();
    if (!tpl) {
        Log::Error("UIManager on " + GetEntity()->Path() + ": no tip template (p_tip); tip \"" + txt_tip +
                   "\" not shown");
        return;
    }
    World& world = GetWorld();
    // Each tip is a copy placed beside the template, which stays unchanged for the next one.
    Entity* copy = world.Instantiate(tpl, tpl->Parent());
    if (Text* label = copy->GetComponentInChildren<Text>(true)) label->text = txt_tip;
    copy->SetActive(true);
    RectTransform* rt = copy->GetComponent<RectTransform>();
    if (!rt) {
        Log::Error("UIManager: tip template " + tpl->Path() + " has no RectTransform");
        // canTip has not been cleared yet, so giving up here does not block later tips.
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
    // This move starts together with the fade at 0.5 s, after the first move has ended at 0.3 s
    // and the tip has rested; the whole tip lasts 0.8 s.
    Tween::AnchoredMoveY(get, set, 300, 0.3f, rt)
        .SetDelay(0.5f)
        .SetIgnoreTimeScale(true)
        .OnComplete([self, copyRef] {
            // The manager and the copy are checked separately, since either may be gone by now.
            if (UIManager* ui = self.Get()) ui->canTip = true;
            if (copyRef) Destroy(copyRef.Get());
        });
}

void UIManager::HidePushView(bool& hiddenBy, bool hide) {
    // Repeated calls with the same state stop here, so hiding twice and releasing once sends one
    // ClosePushView and one OpenPushView, keeping the nested hides balanced.
    if (hiddenBy == hide) return;
    hiddenBy = hide;
    ActivationPushItem(!hide);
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
    // Negative totals take this path too. The test uses the unrounded value, so 9999.5 with "N0"
    // shows as "10,000" rather than "10.0k".
    if (target < 10000) return Grouped(target, DecimalsOf(lowDecimalFormat));
    double q = static_cast<double>(target) / 1000.0;
    size_t index = 1;
    // Comparing the rounded quotient avoids "1,000.0k": 999,500 gives 999.5, which rounds to 1000
    // and moves on to "1.0M", while 999,400 stays "999.4k".
    while (std::nearbyint(q) >= 1000) {  // the default rounding mode takes halves to the even
        q /= 1000.0;
        ++index;
    }
    // With the default twelve notations the last index is 11, so totals from about 1e36 give an
    // empty string.
    if (index >= notations.size()) return "";
    return Grouped(q, 1) + notations[index];
}

}  // namespace game
