#include "game/level/WorldFollowLabel.h"

#include "engine/camera/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/stage/GameDate.h"
#include "game/stage/GameState.h"
#include "game/stage/GameUi.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(WorldFollowLabel);

namespace {
// Canvas units kept free between a label and the banner it steps away from.
constexpr float kBannerMargin = 16;

// The hostage-saved banner's place on the canvas while it shows (empty otherwise): it scales to
// nothing once its animation is over.
Rect ShownBanner() {
    const GameState* g = GameDate::CurrentGame();
    const GameUi* ui = g ? g->uiManager.Get() : nullptr;
    const Image* banner = ui ? ui->HostageSavedBanner() : nullptr;
    if (!banner || !banner->Enabled() || !banner->GetEntity()->ActiveInHierarchy()) return {};
    const auto* rect = banner->GetEntity()->GetComponent<RectTransform>();
    return rect ? rect->CanvasRect() : Rect{};
}
}  // namespace

vec2 WorldFollowLabel::ClearOf(const Rect& label, const Rect& banner, vec2 screenSize, float margin) {
    if (banner.Empty() || label.Empty()) return vec2(0);
    const vec2 lo = banner.min - vec2(margin), hi = banner.Max() + vec2(margin);
    const bool meet = label.min.x < hi.x && label.Max().x > lo.x && label.min.y < hi.y && label.Max().y > lo.y;
    if (!meet) return vec2(0);
    const float up = hi.y - label.min.y, down = lo.y - label.Max().y;  // up > 0, down < 0
    const bool upFits = label.Max().y + up <= screenSize.y, downFits = label.min.y + down >= 0;
    const bool nearerUp = up <= -down;
    if (upFits != downFits) return vec2(0, upFits ? up : down);
    return vec2(0, nearerUp ? up : down);
}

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
    // Never over or under the hostage-saved banner: beside it the two read as one muddle.
    const vec2 clear = ClearOf(rect->CanvasRect(), ShownBanner(), screenSize, kBannerMargin);
    if (clear != vec2(0)) rect->SetCanvasPosition(vec2(screen) + shift + clear);
}

}  // namespace game
