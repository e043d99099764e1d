/*
 * Projects a world point to the screen every late update and places a UI element there. Without an
 * anchor, main camera or RectTransform it leaves the element as it was.
 */
#include "game/level/WorldFollowLabel.h"

#include <algorithm>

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
    // A depth of zero or less means the point is not in front of the camera, where its x and y
    // would mislead.
    const bool visible = screen.z > 0;
    for (Graphic* g : GetEntity()->GetComponentsInChildren<Graphic>()) g->SetEnabled(visible);
    if (!visible) return;
    // Kept whole on the screen: a bubble over someone at the top edge still reads.
    const vec2 half = rect->Size() * 0.5f;
    // On a canvas 1000 wide, a label 300 wide keeps its x between 150 and 850. One 1200 wide would
    // get an upper limit of 400, below its lower limit of 600, which std::clamp does not allow;
    // std::max raises it to 600.
    const vec2 screenSize = Canvas::kReferenceResolution;
    rect->SetCanvasPosition(vec2(std::clamp(screen.x, half.x, std::max(half.x, screenSize.x - half.x)),
                                 std::clamp(screen.y, half.y, std::max(half.y, screenSize.y - half.y))));
}

}  // namespace game
