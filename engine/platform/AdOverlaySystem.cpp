#include "engine/platform/AdOverlaySystem.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"
#include "engine/platform/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

// Just before the UI system (-100): the canvas a tap lands on must be the one on screen.
STILLCUT_REGISTER_SYSTEM(AdOverlaySystem, -110);

namespace {

const Color kScreenColor{0.02f, 0.02f, 0.03f, 0.92f};
// The banner and native views stand in for a real advert: a light card with the mark adverts
// carry and the channel's line for the placement (its name when the settings give none).
const Color kCardColor{0.93f, 0.94f, 0.95f, 0.96f};
const Color kCardLabelColor{0.22f, 0.26f, 0.34f, 1};
const Color kTagColor{1.0f, 0.6f, 0.0f, 1};
const Color kButtonColor{1, 1, 1, 0.2f};
const Color kLabelColor{1, 1, 1, 1};

// A child of `parent` placed by anchors, pivot, offset and size (RectTransform's terms).
Entity* Element(World& world, Entity& parent, const std::string& name, vec2 anchorMin, vec2 anchorMax,
                vec2 pivot, vec2 position, vec2 size) {
    Entity* e = world.CreateEntity(name, &parent);
    auto* rt = e->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return e;
}

Entity* Filling(World& world, Entity& parent, const std::string& name) {
    return Element(world, parent, name, vec2(0), vec2(1), vec2(0.5f), vec2(0), vec2(0));
}

void AddPanel(Entity& e, Color color) {
    e.AddComponent<Image>()->color = color;
}

Text* AddLabel(Entity& e, const std::string& text, int fontSize) {
    auto* label = e.AddComponent<Text>();
    label->color = kLabelColor;
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = Text::Alignment::MiddleCenter;
    // Placement names are data: a stray "<b>" in one must show as written.
    label->richText = false;
    return label;
}

// NaN equal to NaN: a bad area reported once must not count as a new one every frame.
bool SameNumber(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}
bool SameArea(const ScreenRect& a, const ScreenRect& b) {
    return SameNumber(a.x, b.x) && SameNumber(a.y, b.y) && SameNumber(a.width, b.width) &&
           SameNumber(a.height, b.height);
}

// The small "广告" badge in the top-left corner of an advert slot.
void AddAdTag(World& world, Entity& card) {
    Entity* tag = Element(world, card, "Tag", {0, 1}, {0, 1}, {0, 1}, {8, -8}, {64, 34});
    AddPanel(*tag, kTagColor);
    AddLabel(*Filling(world, *tag, "Label"), "广告", 22);
}

void AddCardLabel(World& world, Entity& card, const std::string& text) {
    Text* label = AddLabel(*Filling(world, card, "Label"), text, 28);
    label->color = kCardLabelColor;
}

template <class Action>
void AddButton(World& world, Entity& parent, const std::string& name, const std::string& caption, vec2 anchor,
               vec2 position, vec2 size, Action action) {
    Entity* e = Element(world, parent, name, anchor, anchor, anchor, position, size);
    AddPanel(*e, kButtonColor);
    e->AddComponent<Button>()->onClick.AddListener(action);
    AddLabel(*Filling(world, *e, "Label"), caption, 34);
}

}  // namespace

bool AdOverlaySystem::Shape::operator==(const Shape& other) const {
    if (kind != other.kind || placement != other.placement || banner != other.banner || texts != other.texts ||
        nativeViews.size() != other.nativeViews.size())
        return false;
    for (size_t i = 0; i < nativeViews.size(); ++i)
        if (nativeViews[i].placement != other.nativeViews[i].placement ||
            !SameArea(nativeViews[i].area, other.nativeViews[i].area))
            return false;
    return true;
}

AdOverlaySystem::AdOverlaySystem(World& world) : world_(world) {}

DesktopChannelSdk* AdOverlaySystem::Sdk() {
    return dynamic_cast<DesktopChannelSdk*>(Services::Channel());
}

std::string AdOverlaySystem::AdText(const std::string& placement) {
    const DesktopChannelSdk* sdk = Sdk();
    return sdk ? sdk->AdText(placement) : placement;
}

Entity* AdOverlaySystem::Root() const {
    Entity* root = root_.Get();
    return root && !root->PendingDestroy() ? root : nullptr;
}

void AdOverlaySystem::FrameStart(World&) {
    // The full-screen panel is a dialog like any other on the desktop: the back key does what
    // its close button does, and the screen beneath never sees that press.
    if (DesktopChannelSdk* sdk = Sdk();
        sdk && sdk->Overlay().kind != AdOverlayKind::None && Input::TakeKeyDown(keys::kEscape))
        sdk->Close();
    Sync();
}
void AdOverlaySystem::Render(World&) {
    Sync();
}

AdOverlaySystem::Shape AdOverlaySystem::ShapeOf(const DesktopChannelSdk& sdk) {
    Shape s;
    s.kind = sdk.Overlay().kind;
    s.placement = sdk.Overlay().placement;
    s.banner = sdk.BannerPlacement();
    s.nativeViews = sdk.NativeViews();
    if (!s.banner.empty()) s.texts.push_back(sdk.AdText(s.banner));
    for (const NativeView& view : s.nativeViews) s.texts.push_back(sdk.AdText(view.placement));
    if (s.kind != AdOverlayKind::None) s.texts.push_back(sdk.AdText(s.placement));
    return s;
}

void AdOverlaySystem::Sync() {
    const DesktopChannelSdk* sdk = Sdk();
    const Shape want = sdk ? ShapeOf(*sdk) : Shape{};
    if (want.Empty()) {
        if (Entity* root = Root()) Remove(root);
        root_.Reset();
        countdown_.Reset();
        shown_ = {};
        return;
    }
    if (!Root() || !(want == shown_)) Rebuild(want, sdk->Overlay());
    if (Text* countdown = countdown_.Get()) countdown->text = CountdownText(sdk->Overlay().secondsLeft);
}

void AdOverlaySystem::Remove(Entity* entity) {
    // At once rather than at the end of the frame: the replacement has the same path, and a
    // script click this frame must find the new element, not the old one.
    world_.DestroyImmediate(entity);
}

void AdOverlaySystem::Rebuild(const Shape& shape, const AdOverlay& overlay) {
    Entity* root = Root();
    if (!root) {
        root = world_.CreateEntity(kRootName);
        world_.DontDestroyOnLoad(root);
        root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;
        root_ = root;
    }
    while (root->ChildCount() > 0) Remove(root->Child(root->ChildCount() - 1));
    countdown_.Reset();
    // Children draw in sibling order: the full-screen panel goes last, over the banner and the
    // native views.
    if (!shape.banner.empty()) BuildBanner(*root, shape.banner);
    for (const NativeView& view : shape.nativeViews) BuildNativeView(*root, view);
    if (shape.kind != AdOverlayKind::None) BuildScreen(*root, overlay);
    shown_ = shape;
}

void AdOverlaySystem::BuildScreen(Entity& root, const AdOverlay& overlay) {
    Entity* screen = Filling(world_, root, "Screen");
    AddPanel(*screen, kScreenColor);  // a raycast target over the whole layout: taps stop here

    const vec2 centre{0.5f, 0.5f};
    auto close = [] {
        if (DesktopChannelSdk* sdk = Sdk()) sdk->Close();
    };
    if (overlay.kind == AdOverlayKind::ExitDialog) {
        AddLabel(*Element(world_, *screen, "Title", centre, centre, centre, {0, 120}, {640, 120}),
                 "退出游戏？", 48);
        AddButton(world_, *screen, "Close", "取消", centre, {-150, -80}, {240, 90}, close);
        AddButton(world_, *screen, "Quit", "退出", centre, {150, -80}, {240, 90}, [] {
            if (DesktopChannelSdk* sdk = Sdk()) sdk->ConfirmExit();
        });
        return;
    }
    AddLabel(*Element(world_, *screen, "Title", centre, centre, centre, {0, 0}, {660, 160}),
             AdText(overlay.placement), 44);
    const vec2 topLeft{0, 1};
    const vec2 topRight{1, 1};
    if (overlay.kind == AdOverlayKind::RewardedVideo) {
        Entity* countdown =
            Element(world_, *screen, "Countdown", topLeft, topLeft, topLeft, {32, -32}, {140, 80});
        countdown_ = AddLabel(*countdown, CountdownText(overlay.secondsLeft), 44);
    }
    AddButton(world_, *screen, "Close", "关闭", topRight, {-32, -32}, {170, 80}, close);
}

void AdOverlaySystem::BuildNativeView(Entity& root, const NativeView& view) {
    const ScreenRect& a = view.area;
    std::string name = "Native_" + view.placement;
    for (char& c : name)
        if (c == '/') c = '_';  // a slash would split the entity path scripts click by
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.width) || !std::isfinite(a.height) ||
        !(a.width > 0) || !(a.height > 0)) {
        std::ostringstream area;
        area << a.x << ", " << a.y << ", " << a.width << " x " << a.height;
        Log::Error("AdOverlay: native view \"" + view.placement + "\" has an unusable screen area (" +
                   area.str() + "); not drawn");
        return;
    }
    Entity* panel = Element(world_, root, name, vec2(0), vec2(0), vec2(0), {a.x, a.y}, {a.width, a.height});
    AddPanel(*panel, kCardColor);
    AddCardLabel(world_, *panel, AdText(view.placement));
    AddAdTag(world_, *panel);
}

void AdOverlaySystem::BuildBanner(Entity& root, const std::string& placement) {
    Entity* strip = Element(world_, root, "Banner", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, AdOverlaySystem::kBannerHeight});
    AddPanel(*strip, kCardColor);
    AddCardLabel(world_, *strip, AdText(placement));
    AddAdTag(world_, *strip);
}

std::string AdOverlaySystem::CountdownText(double secondsLeft) {
    // Whole seconds, rounded up: "1" until the very end. Bounded (NaN reads as 0), since the
    // length comes from settings and code.
    const double bounded = secondsLeft > 0 ? std::min(secondsLeft, 1e6) : 0.0;
    return std::to_string(static_cast<long>(std::ceil(bounded)));
}

}  // namespace engine
