#pragma once
// The bridge of a boss level that leads to the waiting character who hands out an exchange code.

#include "engine/core/Component.h"

namespace engine {
class Animator;
}

namespace game {

class ExchageCodeArea : public engine::Component {
    STILLCUT_COMPONENT(ExchageCodeArea)
public:
    engine::Ref<engine::Entity> qiao;  // the bridge
    engine::Ref<engine::Entity> quan;  // ring marker at the waiting character
    engine::Ref<engine::Animator> gril;

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void ShowQiao();
};

}  // namespace game
