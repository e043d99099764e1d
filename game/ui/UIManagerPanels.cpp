// The smaller panels of the game canvas: the shop's entry points, the settings panel and its
// links, the two exchange-code panels, the vivo game centre's reward and the debug controls.

#include <algorithm>
#include <charconv>

#include "engine/animation/Animator.h"
#include "engine/animation/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Clipboard.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/ChannelSdk.h"
#include "engine/platform/Services.h"
#include "engine/platform/SystemBrowser.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerController.h"
#include "game/progress/DateManager.h"
#include "game/rules/ChannelPolicy.h"
#include "game/services/NativeAdManger.h"
#include "game/services/VivoCenterController.h"
#include "game/stage/GameDate.h"
#include "game/ui/DrawingPanel.h"
#include "game/ui/ShopPanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIManagerParts.h"

namespace game {

using namespace engine;
using namespace uimanager_parts;

namespace {
// Highest level number the debug field accepts. Typed numbers run from 1 to 188, while SkipLevel
// stores them one lower, as 0 to 187.
constexpr int kLevelCount = 188;
constexpr float kDebugCoins = 10000;

// Calls `action` on every click of the button at `path` below `root`, if there is one.
void OnClick(Entity* root, const char* path, std::function<void()> action) {
    // A null path means `root` itself carries the button. A null root, a missing child or an
    // entity without a Button leaves nothing bound, so a canvas may lack any of these buttons.
    Entity* e = root ? (path ? root->Find(path) : root) : nullptr;
    Button* button = e ? e->GetComponent<Button>() : nullptr;
    if (button) button->onClick.AddListener(std::move(action));
}

// std::remove moves the kept values forward and erase cuts off the tail, so every copy of `index`
// goes: {3, 5, 3} without 3 becomes {5}. An index that is not in the list changes nothing.
void Forget(std::vector<int>& list, int index) { list.erase(std::remove(list.begin(), list.end(), index), list.end()); }
}  // namespace

void UIManager::BindPanelButtons() {
    // The handlers hold a Ref instead of `this`, because a button can outlive the manager. Each
    // one asks for the manager at the click and does nothing once it is gone.
    Ref<UIManager> self(this);
    auto call = [self](void (UIManager::*action)()) {
        return [self, action] {
            if (UIManager* ui = self.Get()) (ui->*action)();
        };
    };
    Entity* home = beginPanel.Get();
    OnClick(home, "BtnSkin", [self] {
        if (UIManager* ui = self.Get(); ui && ui->shopPanel) ui->shopPanel->ShowShop();
    });
    OnClick(home, "BtnSet", call(&UIManager::OnClickSetting));
    OnClick(home, "BtnGm", call(&UIManager::GmAddMoney));
    if (btn_kf) OnClick(btn_kf->GetEntity(), nullptr, call(&UIManager::OpenKfQQ));
    OnClick(btn_moreGame.Get(), nullptr, call(&UIManager::OpenMoreGame));
    OnClick(vivoButton.Get(), nullptr, call(&UIManager::OpenVivoGameCenter));
    if (Entity* vivo = vivoPanel.Get())
        OnClick(vivo, "BtnClose", [panel = Ref<Entity>(vivo)] { SetActive(panel, false); });

    if (ShopPanel* shop = shopPanel.Get()) {
        // Filled in only when empty, so a manager already set on the shop stays.
        if (!shop->um) shop->um = this;
        for (int i = 0; i < static_cast<int>(panelsSkins.size()); ++i) {
            // The number in the tab's name is also the index into panelsSkins: "Sheet/Tabs/Tab2"
            // opens page 2. Tabs and pages must therefore be kept in the same order.
            const std::string tab = "Sheet/Tabs/Tab" + std::to_string(i);
            OnClick(shop->GetEntity(), tab.c_str(), [self, i] {
                if (UIManager* ui = self.Get()) ui->NextPanelSkin(i);
            });
        }
    }

    if (Entity* set = panelSet.Get()) {
        OnClick(set, "BtnClose", call(&UIManager::OnClickSetting));
        OnClick(set, "Box/BtnPrivacy", call(&UIManager::OpenPrivacyPolicy));
        OnClick(set, "Box/BtnAgreement", call(&UIManager::OpenUserAgreementByWeb));
        OnClick(set, "Box/BtnMoreGame", call(&UIManager::OpenMoreGame));
        OnClick(set, "Box/BtnKfQQ", call(&UIManager::OpenKfQQ));
        OnClick(set, "Box/Links/Publisher", call(&UIManager::GoToPrivacyPolicy));
        OnClick(set, "Box/BtnExchage", [self] {
            UIManager* ui = self.Get();
            if (!ui) return;
            // The request goes under exchageHidesPush_, and both BtnClose and a successful
            // ClickExchageSkin end it under the same flag. Another way of closing this panel must
            // do so too.
            ui->HidePushView(ui->exchageHidesPush_, true);
            SetActive(ui->exchagePanel, true);
        });
        OnClick(set, "Debug/BtnSkipLevel", call(&UIManager::SkipLevel));
        // Read once, while binding: changing isDebug later does not show or hide the group.
        // GmAddMoney and SkipLevel test the flag again at each click.
        if (Entity* debug = set->Find("Debug")) debug->SetActive(GameDate::isDebug);
    }
    if (Entity* entry = exchagePanel.Get())
        OnClick(entry, "BtnClose", [self] {
            UIManager* ui = self.Get();
            if (!ui) return;
            SetActive(ui->exchagePanel, false);
            ui->HidePushView(ui->exchageHidesPush_, false);
        });
    if (btn_exchage_ok) OnClick(btn_exchage_ok->GetEntity(), nullptr, call(&UIManager::OnClickExchageSkin));
    if (btn_paste) OnClick(btn_paste->GetEntity(), nullptr, call(&UIManager::OnClickPaste));
    if (btn_copy) OnClick(btn_copy->GetEntity(), nullptr, call(&UIManager::OnClickCopy));
    if (btn_Thakes) OnClick(btn_Thakes->GetEntity(), nullptr, call(&UIManager::OnClickThank));
}

// ---- shop

void UIManager::ShowShop() { ActivationPushItem(false); }

void UIManager::CloseShopPanel() { ActivationPushItem(true); }

void UIManager::NextPanelSkin(int panelToShow) {
    // Tested before the pages are switched off, so a bad index leaves the current page showing
    // instead of an empty shop.
    if (panelToShow < 0 || panelToShow >= static_cast<int>(panelsSkins.size())) return;
    for (const Ref<Entity>& page : panelsSkins) SetActive(page, false);
    SetActive(panelsSkins[static_cast<size_t>(panelToShow)], true);
}

void UIManager::LookRewardVideoShopGetCoin() {
    if (shopPanel) shopPanel->LookRewardVideoShopGetCoin();
}

// ---- settings

void UIManager::OnClickSetting() {
    if (Entity* panel = panelSet.Get()) {
        const vec3 s = panel->transform.LocalScale();
        // Only the height changes, so the panel folds and unfolds vertically over a quarter of a
        // second. It ignores the time scale, so it still moves while the game is paused.
        Tween::Scale(panel, vec3(s.x, setisOn ? 0.f : 1.f, s.z), 0.25f).SetIgnoreTimeScale(true);
        // Open on the home panel only: once play starts it stays folded and hides nothing.
        HidePushView(settingsHidePush_, !setisOn && beginPanel && beginPanel->ActiveInHierarchy());
    }
    // Flipped last, because the lines above read the old value: false at the click means the panel
    // is opening and its height goes to 1.
    setisOn = !setisOn;
}

void UIManager::OpenPrivacyPolicy() {
    if (ChannelSdk* sdk = Services::Channel()) sdk->OpenPrivacyPolicy();
}

void UIManager::OpenUserAgreementByWeb() {
    if (ChannelSdk* sdk = Services::Channel()) sdk->OpenUserAgreement();
}

void UIManager::OpenMoreGame() {
    if (ChannelSdk* sdk = Services::Channel()) sdk->OpenMoreGames();
}

// Takes the address from the build settings and opens it in the system browser, where
// OpenPrivacyPolicy leaves the page to the channel's SDK. Missing settings and a missing page both
// end in the warning.
void UIManager::GoToPrivacyPolicy() {
    const BuildSettings* build = Services::Build();
    const std::string url = build ? build->Page("privacyPolicy") : std::string();
    if (url.empty()) {
        Log::Warning("no privacy-policy page in the build settings");
        return;
    }
    SystemBrowser::Open(url);
}

void UIManager::OpenKfQQ() {
    const BuildSettings* build = Services::Build();
    const std::string number = build ? build->customerServiceNumber : std::string();
    if (NativeAdManger* ads = NativeAdManger::Instance()) ads->PopTip("客服QQ：" + number);
}

// ---- exchange codes

bool UIManager::OpenExchageCodePanel() {
    const std::string code = GameDate::GetExchageCode();
    // False tells the caller that there was no code to hand out. The player has not been touched
    // by then, so the win can go on as usual.
    if (code.empty()) return false;
    if (txt_code) txt_code->text = code;
    GameManager* g = gm.Get();
    if (PlayerController* p = g ? g->currentPlayer.Get() : nullptr) {
        // Held still while the panel shows; the thank-you button lets the win run.
        p->isWin = true;
        // Set only together with isWin, so OnClickThank takes the flag back only when this panel
        // raised it.
        handOutHeld_ = true;
        if (Animator* anim = p->playerAnimator.Get()) anim->Play("Win1");
    }
    SetActive(exchageCodePanel, true);
    return true;
}

void UIManager::OnClickCopy() {
    const std::string code = txt_code ? txt_code->text : std::string();
    // Kept inside the game as well as on the clipboard: OnClickPaste fills the field from here and
    // does not read the system clipboard.
    GameDate::exchageCode = code;
    PopTip("复制成功！");
    Clipboard::SetText(code);
}

void UIManager::OnClickThank() {
    Entity* panel = exchageCodePanel.Get();
    // Either sign is enough: the panel still showing, or the player still held by it. With a
    // player present the first click ends both, so a second click cannot start Win again.
    const bool shown = panel && panel->ActiveInHierarchy();
    if (!shown && !handOutHeld_) return;  // no code was handed out: nothing to thank for
    SetActive(exchageCodePanel, false);
    GameManager* g = gm.Get();
    PlayerController* p = g ? g->currentPlayer.Get() : nullptr;
    if (!p) return;
    // The panel only borrowed the win flag; without giving it back the win would never run.
    if (handOutHeld_) {
        handOutHeld_ = false;
        p->isWin = false;
    }
    p->Win();
}

void UIManager::OnClickPaste() {
    if (input_exchage_code) input_exchage_code->SetText(GameDate::exchageCode);
    PopTip("粘贴成功！");
}

void UIManager::OnClickExchageSkin() { StartCoroutine(ClickExchageSkin()); }

// Looks the typed text up as a skin first, then as a weapon; -1 means no match. A code whose item
// is already owned ends in the same message as an unknown one, and the panel stays open for
// another try.
Routine UIManager::ClickExchageSkin() {
    const std::string typed = input_exchage_code ? input_exchage_code->GetText() : std::string();
    const int s = GameDate::GetSkinIndexForExchageCode(typed);
    const int w = GameDate::GetSwordIndexForExchageCode(typed);
    DateManager& dm = Progress();
    // Kept in a variable so that it lasts to the end of the body and spans whichever branch runs.
    const auto save = dm.OneSave();  // the unlock and the selection together
    if (s != -1 && !dm.GetValueOfSkinIndex(s)) {
        SetActive(exchagePanel, false);
        HidePushView(exchageHidesPush_, false);
        dm.SetValueOfSkinIndex(s, 1);
        dm.SkinSelect(s);
        Forget(GameDate::listExchageSkin, s);
        PopTip("兑换成功！");
        if (shopPanel) shopPanel->UpdateShopPanel();
    } else if (w != -1 && !dm.GetValueOfWeaponIndex(w)) {
        SetActive(exchagePanel, false);
        HidePushView(exchageHidesPush_, false);
        dm.SetValueOfWeaponIndex(w, 1);
        dm.WeaponSelect(w);
        Forget(GameDate::listExchageWeapon, w);
        // Weapons are shown by the drawing panel and skins by the shop, so each branch refreshes
        // its own. The refresh follows the selection so that the panel can read the new state.
        if (drawPanel) drawPanel->UpdateWeaponPanel();
        PopTip("兑换成功！");
    } else {
        PopTip("无效兑换码！");
    }
    co_return;
}

// ---- game centre

void UIManager::OpenVivoGameCenter() {
    if (ChannelSdk* sdk = Services::Channel()) sdk->CallActivity("OpenVivoGameCenter");
}

void UIManager::FromPackageCallBack(const std::string&) {
    // The reward belongs to the vivo build alone.
    if (!ChannelPolicy::Of(GlobalDate::channel).gameCentre) return;
    DateManager& dm = Progress();
    const auto save = dm.OneSave();  // the gift's unlocks and selections together
    if (!dm.GetValueOfSkinIndex(kGameCentreItem)) {
        dm.SetValueOfSkinIndex(kGameCentreItem, 1);
        dm.SkinSelect(kGameCentreItem);
        if (shopPanel) shopPanel->UpdateShopPanel();
    }
    // Skin and weapon are tested separately: a player who already owns skin 39 still gets weapon
    // 39. A repeated callback finds both owned and leaves the player's later selections alone.
    if (!dm.GetValueOfWeaponIndex(kGameCentreItem)) {
        dm.SetValueOfWeaponIndex(kGameCentreItem, 1);
        dm.WeaponSelect(kGameCentreItem);
        if (drawPanel) drawPanel->UpdateWeaponPanel();
    }
    VivoCenterController* vivo = SingletonBehaviour<VivoCenterController>::Instance();
    // The button stays only for a player who did not come from the game centre. A missing
    // controller counts as not having come from there.
    SetActive(vivoButton, !(vivo && vivo->IsOpenFromVivoCenter()));
    SetActive(vivoOpen, false);
    SetActive(vivoDraw, true);
}

// ---- debug

void UIManager::GmAddMoney() {
    if (!GameDate::isDebug) return;
    DateManager& dm = Progress();
    dm.Money(dm.Money() + kDebugCoins);
}

std::optional<int> UIManager::ParseDebugLevel(const std::string& text) {
    // Three characters are enough for 188 and keep the number far from overflowing an int. "007"
    // gives 7, while "0", "189" and "12a" give nothing.
    if (text.empty() || text.size() > 3) return std::nullopt;
    int n = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no plus sign, but it does accept a minus, hence the
    // test of the first character below. `ptr` short of `end` means something followed the digits.
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    // Digits only: no sign, no spaces, nothing after the number.
    if (ec != std::errc() || ptr != end || text[0] < '0' || text[0] > '9') return std::nullopt;
    if (n < 1 || n > kLevelCount) return std::nullopt;
    return n;
}

void UIManager::SkipLevel() {
    if (!GameDate::isDebug) return;
    const std::optional<int> n = ParseDebugLevel(input_level ? input_level->GetText() : std::string());
    if (!n) {
        PopTip("请输入正确关卡！");
        return;
    }
    DateManager& dm = Progress();
    dm.Level(*n - 1);
    dm.NbrGA(*n - 1);
    // Levels go in groups of four. Typing 9 stores level 8, the first of its group, so NbrPallier
    // gets 9 and the position is 0; typing 12 stores 11 and position 3.
    if ((*n - 1) % 4 == 0) dm.NbrPallier(*n);
    dm.NbrGameInPallier((*n - 1) % 4);
    if (GameManager* g = gm.Get()) {
        g->moneyWinRVDoubleCoin = 0;
        g->moneyWinRVGetCoin = 0;
    }
    // Loaded last, so that the scene starts from the progress written above.
    GetWorld().LoadScene(1);
}

}  // namespace game
