#pragma once
// Keeps a UI element over a point of the 3D world (a hostage's speech bubble over its head): each
// late update moves its pivot to where the main camera sees `anchor`'s position plus `offset`,
// kept whole on the screen, and hides its graphics while that point is off the screen (outside
// it or behind the camera). It never lies on the hostage-saved banner while that shows: it steps
// above or below it.

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace game {

class WorldFollowLabel : public engine::Component {
    STILLCUT_COMPONENT(WorldFollowLabel)
public:
    engine::Ref<engine::Entity> anchor;
    engine::vec3 offset{0};

    void Fields(engine::FieldVisitor& v) override;
    void LateUpdate() override;

    // How far a label at `label` moves to keep `margin` clear of `banner` (on a screen of
    // `screenSize`): none when they do not meet or the banner is empty; otherwise straight up or
    // down to the nearer side where it stays whole on the screen (the nearer side when neither does).
    static engine::vec2 ClearOf(const engine::Rect& label, const engine::Rect& banner, engine::vec2 screenSize,
                                float margin);
};

}  // namespace game
