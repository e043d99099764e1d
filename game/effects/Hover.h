#pragma once
// Spins an entity about its own axes and lets it wobble around its resting place by smooth noise,
// once started (ResetHover, or canWobble set in the template): pickups that float.

#include "engine/core/Component.h"

namespace game {

class Hover : public engine::Component {
    STILLCUT_COMPONENT(Hover)
public:
    engine::vec3 RotateSpeed{10, 10, 10};  // degrees per second about the entity's own axes
    engine::vec3 WobbleAmount{0.1f, 0.1f, 0.1f};
    engine::vec3 WobbleSpeed{0.5f, 0.5f, 0.5f};
    engine::vec3 BasePosition{0};
    engine::vec3 NoiseIndex{0};
    bool canWobble = false;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void ResetHover();
};

}  // namespace game
