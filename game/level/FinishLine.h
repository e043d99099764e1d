#pragma once
// The line a course level is won at: the living player who reaches it wins. A level that is
// neither a wave level nor a boss level has no other win.

#include "engine/core/Component.h"

namespace game {

class FinishLine : public engine::Component {
    STILLCUT_COMPONENT(FinishLine)
public:
    static constexpr const char* kHintPath = "Finish/FinishLineHint";

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
