/*
 * Puts the game's advertising requests to the channel SDK and shows short floating tips when a
 * rewarded video cannot pay out. Full-screen requests go straight to the SDK, while the native
 * view, the banner and the push view also keep state here: `isOpenYs`, the run-wide
 * `GlobalDate::isOpenBanner` and the hide counter `closePushPanel`. Opening the native view closes
 * the banner and closing it brings the banner back, except on channels whose policy keeps the
 * banner. Without an SDK the requests show no advertisement.
 */
#include "game/rules/ChannelPolicy.h"
#include "game/services/NativeAdManger.h"

#include "engine/animation/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/ChannelSdk.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/progress/DateManager.h"
#include "game/rules/TimePolicy.h"
#include "game/stage/GameDate.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(NativeAdManger);

namespace {
// Placement ids: a view is closed under the id it was opened with, so both calls must share the
// constant.
constexpr const char* kNativePlacement = "load_msg";
constexpr const char* kPushPlacement = "mini_video";
constexpr const char* kBannerPlacement = "banner";

// The banner is opened once per run and native views leave it alone.
bool BannerStays() { return ChannelPolicy::Of(GlobalDate::channel).bannerStays; }
}  // namespace

void NativeAdManger::Fields(FieldVisitor& v) {
    v("ysPlane", ysPlane);
    v("m_push", m_push);
    v("isOpenYs", isOpenYs);
    v("exitPanel", exitPanel);
    v("closePushPanel", closePushPanel);
    v("p_tip", p_tip);
    v("tip_txt", tip_txt);
    v("cur_tip", cur_tip);
    v("cur_time", cur_time);
}

void NativeAdManger::Awake() {
    if (instance && instance.Get() != this) {
        Destroy(GetEntity());
        // Leaving before the binding keeps a duplicate from adding its own listeners to the exit
        // buttons.
        return;
    }
    instance = this;
    KeepAcrossScenes();
    BindExitButton("BtnContinue", &NativeAdManger::OnCloseExit);
    BindExitButton("BtnQuit", &NativeAdManger::OnCloseGame);
}

void NativeAdManger::BindExitButton(const char* path, void (NativeAdManger::*action)()) {
    Entity* panel = exitPanel.Get();
    if (!panel) return;
    Entity* e = panel->Find(path);
    Button* button = e ? e->GetComponent<Button>() : nullptr;
    if (!button) {
        Log::Error("NativeAdManger on " + GetEntity()->Path() + ": no button " + panel->Path() + "/" + path);
        return;
    }
    // The listener holds a Ref, not `this`, so a click after the gateway is gone does nothing.
    Ref<NativeAdManger> self(this);
    button->onClick.AddListener([self, action] {
        if (NativeAdManger* ads = self.Get()) (ads->*action)();
    });
}

ScreenRect NativeAdManger::AreaOf(const RectTransform* area) {
    if (!area) return {};
    // Corner plus size, not two corners: min (100, 50) and size 600 × 300 become {100, 50, 600,
    // 300}.
    const Rect r = area->CanvasRect();
    return {r.min.x, r.min.y, r.size.x, r.size.y};
}

bool NativeAdManger::IsAdReady(const std::string& adPos) {
    ChannelSdk* sdk = Services::Channel();
    // A missing SDK counts as not ready, so callers need no separate case for it.
    const bool ready = sdk && sdk->IsAdReady(adPos);
    Log::Info("<color=#21FF16><b>Check AD Ready:: </b></color>" + adPos + ":" + (ready ? "True" : "False"));
    return ready;
}

void NativeAdManger::OpenAd(const std::string& adpos, std::function<void()> callback) {
    if (!IsAdReady(adpos)) {
        PopTip("视频广告未加载完成，请稍后再试！");
        return;
    }
    ChannelSdk* sdk = Services::Channel();
    if (!sdk) return;
    // The SDK answers on the main thread, possibly after a scene reload: the gateway survives
    // reloads, and a gateway destroyed meanwhile simply drops the answer.
    Ref<NativeAdManger> self(this);
    sdk->OpenAd(
        adpos,
        [self, callback = std::move(callback)](int result, const nlohmann::json&) {
            if (result != AdResult::Completed) {
                if (self) self->PopTip("视频广告未观看完整！");
                return;
            }
            // Unlike the tip, the reward does not check `self`: whatever the callback captured
            // must still be valid when the SDK answers.
            if (callback) callback();
        },
        nullptr);
}

void NativeAdManger::OpenPlaqueAd(const std::string& adpos, float) {
    Log::Info("<color=#21FF16><b>OPEN PlaqueAD:: </b></color>" + adpos);
    ChannelSdk* sdk = Services::Channel();
    if (!sdk) return;
    // The SDK's rule weighs the placement against the current level; a refusal is only logged,
    // with no tip for the player.
    if (!sdk->IsInterstitialAllowed(adpos, Progress().Level())) {
        Log::Info("当前插屏，不显示");
        return;
    }
    sdk->OpenAd(adpos, nullptr, nullptr);
}

void NativeAdManger::OpenNativeAd(float dealy) { OpenNativeAdDealy(dealy); }

void NativeAdManger::OpenNativeAdDealy(float) {
    if (!IsAdReady(kNativePlacement)) return;
    if (ChannelSdk* sdk = Services::Channel()) sdk->OpenNativeViewWhenReady(AreaOf(ysPlane.Get()), kNativePlacement);
    // Set only once the placement was ready; the clear, hide and restore calls below do nothing
    // while it is false.
    isOpenYs = true;
    // Outside huawei the banner and the native advertisement never show together.
    if (!BannerStays()) CloseBanner();
}

void NativeAdManger::CloseNativeAd() {
    if (ChannelSdk* sdk = Services::Channel()) sdk->CloseAd(kNativePlacement);
    isOpenYs = false;
    if (!BannerStays()) OpenBanner();
}

void NativeAdManger::ClearNativeAd() {
    // Without this check, clearing with no native view up would still reach OpenBanner through
    // CloseNativeAd.
    if (!isOpenYs) return;
    Log::Info("清理原生");
    CloseNativeAd();
}

void NativeAdManger::OpenNoYsView() {
    if (!isOpenYs) return;
    // `isOpenYs` stays true on purpose: it tells CloseNoYsView that there is a view to restore.
    // The banner is left alone, unlike in CloseNativeAd.
    if (ChannelSdk* sdk = Services::Channel()) sdk->CloseAd(kNativePlacement);
}

void NativeAdManger::CloseNoYsView() {
    if (!isOpenYs) return;
    if (ChannelSdk* sdk = Services::Channel()) sdk->OpenNativeView(AreaOf(ysPlane.Get()), kNativePlacement);
}

void NativeAdManger::ClosePushView() {
    // Only the first hide request closes the view; nested ones just raise the count.
    if (closePushPanel <= 0)
        if (ChannelSdk* sdk = Services::Channel()) sdk->CloseAd(kPushPlacement);
    ++closePushPanel;
}

void NativeAdManger::OpenPushView() {
    --closePushPanel;
    // After two hides the count is 2: the first call here leaves 1 and returns, the second reaches
    // 0 and shows the view. A call with no hide before it gives -1, which is reset to 0 so that
    // the next hide still closes the view.
    if (closePushPanel > 0) return;
    closePushPanel = 0;
    if (ChannelSdk* sdk = Services::Channel()) sdk->OpenNativeViewWhenReady(AreaOf(m_push.Get()), kPushPlacement);
}

void NativeAdManger::OpenBanner() {
    // On huawei the banner is opened once per run.
    if (GlobalDate::isOpenBanner && BannerStays()) return;
    if (ChannelSdk* sdk = Services::Channel()) sdk->OpenAd(kBannerPlacement, nullptr, nullptr);
    GlobalDate::isOpenBanner = true;
}

void NativeAdManger::CloseBanner() {
    if (ChannelSdk* sdk = Services::Channel()) sdk->CloseAd(kBannerPlacement);
}

void NativeAdManger::PopTip(const std::string& txt_tip) {
    World& world = GetWorld();
    // The same text within 0.3 s of the last tip's start is dropped, so repeated taps do not pile
    // up copies. A different text always passes.
    if (txt_tip == cur_tip && world.time.time - cur_time < 0.3) return;
    // Written before the template is copied, so a text inside the template reaches the copy
    // already filled in.
    if (tip_txt) tip_txt->text = txt_tip;
    cur_tip = txt_tip;
    Entity* tpl = p_tip.Get();
    if (!tpl) {
        Log::Error("NativeAdManger on " + GetEntity()->Path() + ": no tip template (p_tip); tip \"" + txt_tip +
                   "\" not shown");
        return;
    }
    Entity* copy = world.Instantiate(tpl, tpl->Parent());
    copy->SetActive(true);
    RectTransform* rt = copy->GetComponent<RectTransform>();
    Image* image = copy->GetComponent<Image>();
    if (!rt) {
        Log::Error("NativeAdManger: tip template " + tpl->Path() + " has no RectTransform");
        Destroy(copy);
        return;
    }
    auto get = [rt] { return rt->anchoredPosition; };
    auto set = [rt](vec2 p) { rt->anchoredPosition = p; };
    Ref<NativeAdManger> self(this);
    Ref<Entity> copyRef(copy);
    // The start of the rise, not the call to PopTip, stamps `cur_time` for the repeat check above.
    Tween::AnchoredMoveY(get, set, 150, 0.5f, rt).OnStart([self, copyRef] {
        if (copyRef) copyRef->SetActive(true);
        if (self) self->cur_time = static_cast<float>(self->GetWorld().time.time);
    });
    if (image)
        Tween::Fade([image] { return image->color.a; }, [image](float a) { image->SetAlpha(a); }, 0.3f, 0.8f, image)
            .SetDelay(0.8f);
    // Second leg: the rise to 150 takes 0.5 s, the copy rests until 0.8 s, then climbs to 350
    // while fading and is destroyed at about 1.6 s. Its Ref is checked in case something removed
    // it earlier.
    Tween::AnchoredMoveY(get, set, 350, 0.8f, rt).SetDelay(0.8f).OnComplete([copyRef] {
        if (copyRef) Destroy(copyRef.Get());
    });
}

void NativeAdManger::OnCloseGame() {
    // What System.exit(0) is on Android: the run ends here. Leaving through the world's quit
    // request (rather than killing the process) lets the preference store reach the disk.
    Log::Info("java.lang.System.exit(0)");
    GetWorld().RequestQuit();
}

void NativeAdManger::OnCloseExit() {
    // Lifting the hold returns time to the level's own speed, which may still be 0 if the thumb
    // was lifted.
    TimePolicy::Of(GetWorld()).CloseExitPanel();
    if (exitPanel) exitPanel->SetActive(false);
}

}  // namespace game
