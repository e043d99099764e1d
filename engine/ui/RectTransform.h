#pragma once
// Placement of a UI element inside its parent's rectangle: anchors (fractions of the parent),
// a pivot (fraction of the element), the pivot's offset from the anchors and the size beyond
// the anchors' span. The entity's 3D Transform contributes only its local X/Y scale (about the
// pivot); rotation and depth play no part in the canvas.
//
// An entity without a RectTransform under a canvas occupies its parent's rectangle, so plain
// grouping entities need none. The root canvas's rectangle is its reference layout (720x1280).

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace engine {

// The frame of one element: its rectangle in its own space (origin at the pivot, unscaled
// pixels) and the map from that space to canvas pixels.
struct UILayout {
    vec2 offset{0};  // canvas position of the local origin
    vec2 scale{1};   // product of the local scales down from the canvas
    Rect rect;       // in local space

    vec2 ToCanvas(vec2 local) const { return offset + scale * local; }
    // A zero scale maps everything to one point: its inverse sends every point to the origin.
    vec2 ToLocal(vec2 canvas) const;
    Rect CanvasRect() const;
};

class RectTransform : public Component {
    STILLCUT_COMPONENT(RectTransform)
public:
    vec2 anchorMin{0.5f, 0.5f};
    vec2 anchorMax{0.5f, 0.5f};
    vec2 anchoredPosition{0, 0};
    vec2 sizeDelta{100, 100};
    vec2 pivot{0.5f, 0.5f};

    void Fields(FieldVisitor& v) override;

    // Size in unscaled pixels: the anchors' span in the parent plus sizeDelta.
    vec2 Size() const { return Layout().rect.size; }
    // Rectangle on the canvas (scales applied), reference canvas pixels.
    Rect CanvasRect() const { return Layout().CanvasRect(); }
    // Where the pivot lies on the canvas.
    vec2 CanvasPosition() const { return Layout().offset; }
    // Canvas point in this element's local space (origin at the pivot).
    vec2 CanvasToLocal(vec2 canvasPoint) const { return Layout().ToLocal(canvasPoint); }
    bool ContainsCanvasPoint(vec2 canvasPoint) const { return CanvasRect().Contains(canvasPoint); }
    // Moves anchoredPosition so that the pivot lands on this canvas point.
    void SetCanvasPosition(vec2 canvasPoint);
    // Sets a fixed size: anchors collapse to anchorMin, sizeDelta becomes the size.
    void SetSize(vec2 size);

    UILayout Layout() const;

    // The frame of any entity: a root canvas's reference rectangle, a RectTransform's
    // placement in its parent, or the parent's frame for an entity without one.
    static UILayout LayoutOf(const Entity& e);
    // The frame of `child` given its parent's frame (the walk the UI system and the renderer
    // make down the tree, so each frame is computed once).
    static UILayout ChildLayout(const UILayout& parent, const Entity& child);
    static UILayout RootLayout(vec2 referenceSize);
};

}  // namespace engine
