#pragma once
// The game's one gateway to the channel SDK's advertising: rewarded videos whose reward runs only
// after a view watched to the end, interstitials paced by the channel's level rule, the banner, a
// native advertisement in a reserved screen area and the cross-promotion view of the home panel.
// It also has a tip of its own (tips may stack, in scaled time) and the exit panel's buttons.
//
// The first gateway created lives for the whole run; copies that come with a reloaded scene
// remove themselves at creation.

#include <functional>
#include <string>

#include "game/services/SingletonBehaviour.h"

namespace engine {
class RectTransform;
class Text;
struct ScreenRect;
}  // namespace engine

namespace game {

class NativeAdManger : public SingletonBehaviour<NativeAdManger> {
    STILLCUT_COMPONENT(NativeAdManger)
public:
    engine::Ref<engine::RectTransform> ysPlane;
    engine::Ref<engine::RectTransform> m_push;
    bool isOpenYs = false;
    engine::Ref<engine::Entity> exitPanel;
    int closePushPanel = 0;
    engine::Ref<engine::Entity> p_tip;
    engine::Ref<engine::Text> tip_txt;
    std::string cur_tip;
    float cur_time = 0;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    // Rewarded video: `callback` runs only after a view watched to the end.
    void OpenAd(const std::string& adpos, std::function<void()> callback);
    bool IsAdReady(const std::string& adPos);
    // Interstitial, if the channel's level rule allows it at the current level; `dealy` is unused.
    void OpenPlaqueAd(const std::string& adpos, float dealy);

    void OpenNativeAd(float dealy);
    void OpenNativeAdDealy(float dealy);
    void CloseNativeAd();
    void ClearNativeAd();
    // A popup is about to cover the native advertisement / is gone again.
    void OpenNoYsView();
    void CloseNoYsView();

    // Hide requests nest: every ClosePushView needs its OpenPushView before the view returns.
    void OpenPushView();
    void ClosePushView();

    void OpenBanner();
    void CloseBanner();

    void PopTip(const std::string& txt_tip);

    void OnCloseGame();
    void OnCloseExit();

    // The screen area the channel SDK receives for a reserved rectangle (reference canvas pixels,
    // origin bottom-left; a missing area is empty).
    static engine::ScreenRect AreaOf(const engine::RectTransform* area);

private:
    void BindExitButton(const char* path, void (NativeAdManger::*action)());
};

}  // namespace game
