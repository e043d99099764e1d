#include "game/level/WorldFollowLabel.h"

#include "engine/camera/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(WorldFollowLabel);

void WorldFollowLabel::Fields(FieldVisitor& v) {
    v("anchor", anchor);
    v("offset", offset);
}

void WorldFollowLabel::LateUpdate() {
    Entity* a = anchor.Get();
    Camera* cam = Camera::Main();
    auto* rect = GetEntity()->GetComponent<RectTransform>();
    if (!a || !cam || !rect) return;
    const vec3 screen = cam->WorldToScreenPoint(a->transform.Position() + offset);
    const vec2 screenSize = Canvas::kReferenceResolution;
    // Shown only while the point it speaks for is on the screen: a bubble pinned to the edge for
    // someone out of sight speaks for nobody the player can see.
    const bool visible = screen.z > 0 && screen.x >= 0 && screen.x <= screenSize.x && screen.y >= 0 &&
                         screen.y <= screenSize.y;
    for (Graphic* g : GetEntity()->GetComponentsInChildren<Graphic>()) g->SetEnabled(visible);
    if (!visible) return;
    // Then kept whole on the screen, whatever its pivot and size: a bubble over someone near the
    // top edge still reads.
    rect->SetCanvasPosition(vec2(screen));
    const Rect r = rect->CanvasRect();
    vec2 shift(0);
    for (int axis = 0; axis < 2; ++axis) {
        const float low = r.min[axis], high = r.min[axis] + r.size[axis];
        // Too big for the screen: its start on the edge (what can be read first).
        if (low < 0 || r.size[axis] >= screenSize[axis])
            shift[axis] = -low;
        else if (high > screenSize[axis])
            shift[axis] = screenSize[axis] - high;
    }
    if (shift != vec2(0)) rect->SetCanvasPosition(vec2(screen) + shift);
}

}  // namespace game
