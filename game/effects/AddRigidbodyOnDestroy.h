#pragma once
// Lets another entity fall when its own entity is removed: a hat knocked off with its wearer, a
// shelf whose support is cut.

#include "engine/core/Component.h"

namespace game {

class AddRigidbodyOnDestroy : public engine::Component {
    STILLCUT_COMPONENT(AddRigidbodyOnDestroy)
public:
    engine::Ref<engine::Entity> objectAddRb;

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;
};

}  // namespace game
