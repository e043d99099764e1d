#include "game/ui/UIManager.h"

#include <cmath>
#include <cstdio>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/enemies/RobotController.h"
#include "game/level/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/progress/DateManager.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(UIManager);

void UIManager::Fields(FieldVisitor& v) {
    v("gm", gm);
    v("uiAnim", uiAnim);
    v("lvlTxt", lvlTxt);
    v("winProgressBar", winProgressBar);
    v("lastTimePlayBonus", lastTimePlayBonus);
    v("totalMoneyAcceuil", totalMoneyAcceuil);
    v("totalMoneyWinPanel", totalMoneyWinPanel);
    v("waveText", waveText);
    v("wavePanel", wavePanel);
    v("beginPanel", beginPanel);
    v("txt_hint", txt_hint);
    v("txt_pause", txt_pause);
    v("restartLoseObj", restartLoseObj);
    v("panelHostageKilled", panelHostageKilled);
    v("winPanel", winPanel);
    v("losePanel", losePanel);
    v("shortNotation", shortNotation);
}

namespace {
// Digits grouped by thousands with ',' and `decimals` places after '.'.
std::string Grouped(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) s.erase(0, 1);
    const size_t dot = s.find('.');
    std::string whole = s.substr(0, dot);
    const std::string frac = dot == std::string::npos ? "" : s.substr(dot);
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<size_t>(i), ",");
    return (negative ? "-" : "") + whole + frac;
}
}  // namespace

std::string UIManager::FormatEveryThirdPower(const std::vector<std::string>& notations, float target,
                                             const std::string& lowDecimalFormat) {
    if (target < 10000) {
        const int decimals = lowDecimalFormat.size() > 1 && lowDecimalFormat[0] == 'N' ? std::atoi(lowDecimalFormat.c_str() + 1) : 0;
        // "N0" rounds halves away from zero.
        const double v = decimals == 0 ? std::round(static_cast<double>(target)) : target;
        return Grouped(v, decimals);
    }
    double q = static_cast<double>(target) / 1000.0;
    size_t index = 1;
    while (std::nearbyint(q) >= 1000) {  // the default rounding mode takes halves to the even
        q /= 1000.0;
        ++index;
    }
    if (index >= notations.size()) return "";
    return Grouped(q, 1) + notations[index];
}

void UIManager::InitialiseUI() {
    DateManager& dm = DateManager::Instance();
    for (size_t i = 0; i < winProgressBar.size(); ++i)
        if (winProgressBar[i]) winProgressBar[i]->SetActive(static_cast<int>(i) < dm.NbrGameInPallier());
    for (size_t i = 0; i < lvlTxt.size() && i < 3; ++i)
        if (lvlTxt[i]) lvlTxt[i]->text = std::to_string(dm.NbrPallier() + static_cast<int>(i));
    if (totalMoneyAcceuil) totalMoneyAcceuil->text = FormatEveryThirdPower(shortNotation, dm.Money(), "N0");
    GameManager* g = gm.Get();
    LevelManager* lvl = g ? g->currentLvl.Get() : nullptr;
    if (g && lvl) {
        g->moneyWinForEachKill = std::trunc(g->moneyWinForEachKill);
        if (lvl->isBossLvl || lvl->robotBossOfLvl)
            g->moneyWinForEachKill *= 1.5f;
        else if (lvl->isBonusLvl)
            g->moneyWinForEachKill *= 3;
    }
}

void UIManager::StartGame() {
    if (uiAnim) uiAnim->SetBool("gameStart", true);
    if (GameManager* g = gm.Get()) g->StartCoroutine(g->StartLvl());
}

void UIManager::PlayWave() {
    GameManager* g = gm.Get();
    PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    if (p && (p->isDie || p->isWin)) return;
    if (wavePanel) wavePanel->SetActive(true);
    LevelManager* lvl = g ? g->currentLvl.Get() : nullptr;
    if (waveText && lvl) waveText->text = "关卡 " + std::to_string(lvl->currentWave + 1) + "/3";
    if (uiAnim) uiAnim->Play("Bonus");
    lastTimePlayBonus = static_cast<float>(GetWorld().time.unscaledTime);
}

void UIManager::PlayBonus() {
    GameManager* g = gm.Get();
    PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    if (!p || p->isDie || p->isWin) return;
    ++p->nbrKill;
}

void UIManager::SetHint(const std::string& text) {
    if (txt_hint) txt_hint->text = text;
}

void UIManager::SetPause(const std::string& text) {
    if (txt_pause) txt_pause->text = text;
}

void UIManager::PlayHostageSaved() {
    GameManager* g = gm.Get();
    PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    if (p && (p->isDie || p->isWin)) return;
    if (uiAnim) uiAnim->Play("Bonus");
}

Routine UIManager::WinUI() {
    if (totalMoneyWinPanel)
        totalMoneyWinPanel->text = FormatEveryThirdPower(shortNotation, DateManager::Instance().Money(), "N0");
    if (winPanel) winPanel->SetActive(true);
    if (uiAnim) uiAnim->Play("Win");
    co_return;
}

void UIManager::LoseUI() {
    if (losePanel) losePanel->SetActive(true);
    if (uiAnim) uiAnim->Play("Lose");
}

void UIManager::ShowHostageKilled() {
    if (restartLoseObj) restartLoseObj->SetActive(true);
    if (panelHostageKilled) panelHostageKilled->SetActive(true);
    if (uiAnim) uiAnim->Play("Lose");
}

void UIManager::ShowMoneyLabels(const std::string& text) {
    if (totalMoneyAcceuil) totalMoneyAcceuil->text = text;
    if (totalMoneyWinPanel) totalMoneyWinPanel->text = text;
}

void UIManager::ClearWeaponDrawing() {}

void UIManager::RefreshPlayerPreview() {}

}  // namespace game
