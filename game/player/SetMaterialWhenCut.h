#pragma once
// Marks a cuttable object with a cut face of its own colour instead of the player's; its pieces
// carry the mark on, so every later cut of them shows the same face.

#include "engine/core/Component.h"
#include "engine/geometry/GeometryAssets.h"

namespace game {

class SetMaterialWhenCut : public engine::Component {
    STILLCUT_COMPONENT(SetMaterialWhenCut)
public:
    engine::Asset<engine::Material> matCut;

    void Fields(engine::FieldVisitor& v) override;
};

}  // namespace game
