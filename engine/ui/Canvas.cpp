/*
 * Fits the reference layout into a window, puts the root canvases in drawing order and walks their
 * elements. A canvas registers with the UI system when enabled and leaves it when disabled;
 * RootCanvases filters and sorts those canvases, or walks the world's active entities when there
 * is no UI system. ForEachElement then carries each parent's layout and clip rectangle down to its
 * children.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UISystem.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(Canvas);

void Canvas::Fields(FieldVisitor& v) {
    v("referenceResolution", referenceResolution);
    v("sortingOrder", sortingOrder);
}

namespace {
// Infinity and not-a-number are refused too, since the scale is a quotient of these sizes.
bool UsableSize(vec2 s) { return std::isfinite(s.x) && std::isfinite(s.y) && s.x > 0 && s.y > 0; }
}  // namespace

void Canvas::Awake() {
    if (!UsableSize(referenceResolution)) {
        Log::Error("Canvas on " + GetEntity()->Path() + ": referenceResolution must be two positive numbers; using 720x1280");
        referenceResolution = kReferenceResolution;
    }
}

vec2 Canvas::ReferenceSize() const { return UsableSize(referenceResolution) ? referenceResolution : kReferenceResolution; }

CanvasViewport Canvas::Fit(vec2 windowSize, vec2 referenceSize) {
    CanvasViewport v;
    v.windowSize = windowSize;
    // An unusable size leaves scale at 0, which WindowToCanvas checks before it divides.
    if (!UsableSize(windowSize) || !UsableSize(referenceSize)) return v;
    // The smaller ratio lets the whole layout fit: a 1080x1280 window over 720x1280 gives min(1.5,
    // 1) = 1, so size is 720x1280 and origin (180, 0).
    v.scale = std::min(windowSize.x / referenceSize.x, windowSize.y / referenceSize.y);
    v.size = referenceSize * v.scale;
    v.origin = (windowSize - v.size) * 0.5f;
    return v;
}

vec2 CanvasViewport::WindowToCanvas(vec2 p) const {
    if (scale <= 0) return {-1, -1};
    // Window y grows downwards and canvas y upwards, so y is flipped before the origin, measured
    // from the bottom, is taken off.
    const vec2 bottomLeft{p.x, windowSize.y - p.y};
    return (bottomLeft - origin) / scale;
}

vec2 CanvasViewport::CanvasToWindow(vec2 c) const { return origin + c * scale; }

Canvas* Canvas::RootCanvasOn(const Entity& e) {
    Canvas* c = e.GetComponent<Canvas>();
    if (!c) return nullptr;
    for (const Entity* p = e.Parent(); p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return nullptr;
    return c;
}

void Canvas::OnEnable() {
    if (UISystem* ui = GetWorld().GetSystem<UISystem>()) ui->AddCanvas(this);
}

void Canvas::OnDisable() {
    if (UISystem* ui = GetWorld().GetSystem<UISystem>()) ui->RemoveCanvas(this);
}

namespace {
// Position in the scenes' pre-order (the active scene before the persistent one), for ties of
// sortingOrder.
std::vector<int> HierarchyKey(World& world, const Entity& e) {
    std::vector<int> key;
    // Collected from the entity up to its root and returned reversed: sibling index 2 under a root
    // of index 1 in the active scene gives {0, 1, 2}. A parent's key is a prefix of its child's,
    // so the parent sorts first.
    for (const Entity* p = &e; p; p = p->Parent()) key.push_back(p->SiblingIndex());
    key.push_back(e.GetScene() == &world.ActiveScene() ? 0 : 1);
    return {key.rbegin(), key.rend()};
}
}  // namespace

std::vector<Canvas*> Canvas::RootCanvases(World& world) {
    std::vector<Canvas*> out;
    if (UISystem* ui = world.GetSystem<UISystem>()) {
        // The UI system knows the enabled canvases: no walk over the whole level.
        for (Canvas* c : ui->EnabledCanvases())
            if (RootCanvasOn(*c->GetEntity()) == c) out.push_back(c);
        // Keys are built once per canvas; building them in the comparison would climb the parents
        // again each time.
        std::vector<std::pair<std::vector<int>, Canvas*>> keyed;
        for (Canvas* c : out) keyed.push_back({HierarchyKey(world, *c->GetEntity()), c});
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            if (a.second->sortingOrder != b.second->sortingOrder) return a.second->sortingOrder < b.second->sortingOrder;
            return a.first < b.first;
        });
        for (size_t i = 0; i < keyed.size(); ++i) out[i] = keyed[i].second;
        return out;
    }
    world.ForEachActiveEntity([&](Entity& e) {
        if (Canvas* c = RootCanvasOn(e); c && c->Enabled()) out.push_back(c);
    });
    // The sort is stable, so canvases of equal sortingOrder keep the order of the walk.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

namespace {
void Walk(Entity& e, const UILayout& layout, const Rect& clip, const Canvas::ElementVisitor& fn) {
    fn(e, layout, clip);
    // A scroll view narrows the clip only for what lies below it; its own element was already
    // visited with the clip from above.
    Rect childClip = clip;
    if (const ScrollView* sv = e.GetComponent<ScrollView>(); sv && sv->IsActiveAndEnabled())
        childClip = clip.Intersect(sv->ViewportRect(layout));
    for (const auto& child : e.Children()) {
        if (!child->ActiveInHierarchy()) continue;
        Walk(*child, RectTransform::ChildLayout(layout, *child), childClip, fn);
    }
}
}  // namespace

void Canvas::ForEachElement(const ElementVisitor& fn) {
    Entity& root = *GetEntity();
    // Walk checks only the children for being active, so the root is checked here.
    if (!root.ActiveInHierarchy()) return;
    const UILayout layout = RectTransform::LayoutOf(root);
    // The canvas clips nothing of its own: elements may hang over its edges into the bars.
    const Rect unbounded({-1e9f, -1e9f}, {2e9f, 2e9f});
    Walk(root, layout, unbounded, fn);
}

}  // namespace engine
