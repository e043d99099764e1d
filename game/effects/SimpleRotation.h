#pragma once
// Turns its entity steadily in world space (the win camera's slow orbit).

#include "engine/core/Component.h"

namespace game {

class SimpleRotation : public engine::Component {
    STILLCUT_COMPONENT(SimpleRotation)
public:
    int speed = 10;  // degrees per second
    engine::vec3 dir{0, 1, 0};
    bool ignoreTimeScale = false;

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;
};

}  // namespace game
