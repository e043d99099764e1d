#pragma once
// The root of a UI tree. Its elements are laid out in a fixed portrait reference layout
// (720x1280 pixels, origin bottom-left) that is scaled, whole and centred, into the window;
// pointer positions arrive in the same reference pixels.

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class World;

// Where the reference layout sits in a window: scaled to fit and centred, with bars on the
// sides or at the top and bottom when the window's shape differs.
struct CanvasViewport {
    vec2 windowSize{0};
    vec2 origin{0};  // bottom-left corner of the layout, window pixels from the bottom-left
    vec2 size{0};    // the layout's size in window pixels
    float scale = 0;  // window pixels per reference pixel

    // A window point (origin top-left, as window systems report it) in reference pixels.
    // Points in the bars land outside 0..720 x 0..1280.
    vec2 WindowToCanvas(vec2 windowPointTopLeft) const;
    // A reference point in window pixels, origin bottom-left (as OpenGL viewports count).
    vec2 CanvasToWindow(vec2 canvasPoint) const;
};

class Canvas : public Component {
    STILLCUT_COMPONENT(Canvas)
public:
    static constexpr vec2 kReferenceResolution{720, 1280};

    vec2 referenceResolution = kReferenceResolution;
    int sortingOrder = 0;  // canvases of higher order draw later, so on top

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // referenceResolution, or the standard one when the template gave an unusable size.
    vec2 ReferenceSize() const;
    float ScaleFactor(vec2 windowSize) const { return Fit(windowSize, ReferenceSize()).scale; }

    static CanvasViewport Fit(vec2 windowSize, vec2 referenceSize = kReferenceResolution);

    // The canvas on `e` when no ancestor holds one (nested canvases are ordinary elements).
    static Canvas* RootCanvasOn(const Entity& e);
    // Root canvases of the world whose entities are active, in drawing order: by sortingOrder,
    // then by their order in the scenes.
    static std::vector<Canvas*> RootCanvases(World& world);

    // Every active entity under this canvas, the canvas first, in drawing order (parents before
    // children, children in sibling order), with its frame and the clip rectangle that scroll
    // views put on their content. The renderer and the pointer raycast walk the same order, so
    // what is drawn last is hit first. `fn` must not change the hierarchy.
    using ElementVisitor = std::function<void(Entity& e, const UILayout& layout, const Rect& clip)>;
    void ForEachElement(const ElementVisitor& fn);
};

}  // namespace engine
