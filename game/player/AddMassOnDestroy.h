#pragma once
// Marks a heavy cuttable object: both pieces of its cut weigh `massToAdd`.

#include "engine/core/Component.h"

namespace game {

class AddMassOnDestroy : public engine::Component {
    STILLCUT_COMPONENT(AddMassOnDestroy)
public:
    float massToAdd = 0;

    void Fields(engine::FieldVisitor& v) override;
};

}  // namespace game
