#pragma once
// Keeps a UI element over a point of the 3D world (a hostage's speech bubble over its head): each
// late update moves its pivot to where the main camera sees `anchor`'s position plus `offset`,
// kept whole on the screen, and hides its graphics while that point is off the screen (outside
// it or behind the camera).

#include "engine/core/Component.h"

namespace game {

class WorldFollowLabel : public engine::Component {
    STILLCUT_COMPONENT(WorldFollowLabel)
public:
    engine::Ref<engine::Entity> anchor;
    engine::vec3 offset{0};

    void Fields(engine::FieldVisitor& v) override;
    void LateUpdate() override;
};

}  // namespace game
