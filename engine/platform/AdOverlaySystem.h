#pragma once
// The visible side of the desktop channel SDK: while it shows something (a rewarded video, an
// interstitial, the exit dialog, native views, the banner), a canvas above every other keeps it
// on screen, built from plain UI elements so it works headless and scripts can click it by path.
//
//   AdOverlay                   Canvas, top-most sorting order, survives scene loads
//     Banner                    strip along the bottom edge (kBannerHeight), a light advert card
//       Label                   the placement, small and dim
//       Tag                     the "广告" badge in its top-left corner
//         Label
//     Native_<placement>        the same card in the screen area the game reserved
//       Label
//       Tag
//         Label
//     Screen                    full-screen dark panel (video, interstitial, exit dialog)
//       Title                   placement name ("退出游戏？" for the exit dialog)
//       Countdown               whole seconds left (rewarded video only)
//       Close                   "关闭" (exit dialog: "取消"): DesktopChannelSdk::Close()
//         Label
//       Quit                    exit dialog only, "退出": DesktopChannelSdk::ConfirmExit()
//         Label
//
// The full-screen panel is a raycast target covering the whole layout, so while it shows no tap
// reaches the game beneath; the back key (Escape) closes it as its close button would, and is
// taken from the frame's presses so the game does not answer it too. The banner and native
// panels likewise take the taps in their areas, as the channel's own views would on a phone.
// Native view areas are read in reference canvas pixels (what RectTransform::CanvasRect()
// gives), since on desktop the layout is the screen.
//
// Nothing is created unless Services::Channel() is a DesktopChannelSdk with something to show;
// the canvas is removed once it has nothing left.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/platform/DesktopChannelSdk.h"

namespace engine {

class Entity;
class Text;

class AdOverlaySystem : public System {
public:
    static constexpr const char* kRootName = "AdOverlay";
    // Above any canvas a template can sensibly ask for; ties would still favour this one, since
    // the persistent scene draws after the active one.
    static constexpr int kSortingOrder = 1 << 30;
    // Height of the banner strip along the bottom edge, in reference canvas pixels: the game's
    // layout keeps its buttons and the joystick's reach above it.
    static constexpr float kBannerHeight = 110;

    explicit AdOverlaySystem(World& world);

    // Before the UI routes this frame's taps, so they meet what the player saw; and again after
    // LateUpdate, so an advertisement opened during the frame is drawn in that frame.
    void FrameStart(World& world) override;
    void Render(World& world) override;

    // Brings the canvas in line with the SDK now.
    void Sync();
    // The overlay's canvas entity, or nullptr while nothing is shown.
    Entity* Root() const;

    // The SDK of this run when it is the desktop one, else nullptr.
    static DesktopChannelSdk* Sdk();
    // The line the SDK's settings give a placement's advert (its name without an SDK).
    static std::string AdText(const std::string& placement);

private:
    // What the canvas currently shows, apart from the countdown (updated in place).
    struct Shape {
        AdOverlayKind kind = AdOverlayKind::None;
        std::string placement;
        std::string banner;
        std::vector<NativeView> nativeViews;
        // Every card's line in the order drawn: new texts from a script's settings redraw.
        std::vector<std::string> texts;
        bool Empty() const { return kind == AdOverlayKind::None && banner.empty() && nativeViews.empty(); }
        bool operator==(const Shape& other) const;
    };
    static Shape ShapeOf(const DesktopChannelSdk& sdk);

    void Rebuild(const Shape& shape, const AdOverlay& overlay);
    void Remove(Entity* entity);
    void BuildScreen(Entity& root, const AdOverlay& overlay);
    void BuildNativeView(Entity& root, const NativeView& view);
    void BuildBanner(Entity& root, const std::string& placement);
    static std::string CountdownText(double secondsLeft);

    World& world_;
    Ref<Entity> root_;
    Ref<Text> countdown_;
    Shape shown_;
};

}  // namespace engine
