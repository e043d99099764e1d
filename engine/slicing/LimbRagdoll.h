#pragma once
// On a LimbSliceable's entity: decides how the pieces of a cut hold together. Without it (or
// with `ragdollPieces` off) each side of the cut becomes one rigid piece made of all the parts on
// that side; with it, every part (or half part) becomes a piece of its own and falls loose, as
// the bones of a ragdoll do in this engine, which has no joints.

#include "engine/core/Component.h"

namespace engine {

class LimbRagdoll : public Component {
    STILLCUT_COMPONENT(LimbRagdoll)
public:
    bool ragdollPieces = true;

    void Fields(FieldVisitor& v) override;

    // Whether the character on `entity` is cut into one piece per part.
    static bool WantsRagdollPieces(const Entity& entity);
};

}  // namespace engine
