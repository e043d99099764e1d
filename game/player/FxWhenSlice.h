#pragma once
// Marks a cuttable object (or a group of them, on an ancestor) whose cut spawns an effect, such as
// a delayed blast.

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace game {

class FxWhenSlice : public engine::Component {
    STILLCUT_COMPONENT(FxWhenSlice)
public:
    engine::Asset<engine::Template> fxToSpawn;

    void Fields(engine::FieldVisitor& v) override;
};

}  // namespace game
