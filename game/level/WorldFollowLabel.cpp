#include "game/level/WorldFollowLabel.h"

#include "engine/camera/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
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
    const bool visible = screen.z > 0;
    for (Graphic* g : GetEntity()->GetComponentsInChildren<Graphic>()) g->SetEnabled(visible);
    if (visible) rect->SetCanvasPosition(vec2(screen.x, screen.y));
}

}  // namespace game
