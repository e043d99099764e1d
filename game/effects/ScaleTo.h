#pragma once
// Pulses an entity's scale between its own and a target scale for ever, in real time, so a marker
// keeps breathing while the level is frozen.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace game {

class ScaleTo : public engine::Component {
    STILLCUT_COMPONENT(ScaleTo)
public:
    engine::vec3 scaleTo{1.2f, 1.2f, 1.2f};
    engine::vec3 scaleOrigin{1};
    float time = 0.5f;  // seconds of real time for each half of a pulse

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    engine::Routine Scale();
};

}  // namespace game
