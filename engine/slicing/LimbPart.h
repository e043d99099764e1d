#pragma once
// Marks one mesh entity below a LimbSliceable as a limb: when the character is cut, the part's
// mesh becomes (part of) a piece. Entities without one (held weapons, props, bones without a
// mesh) are not turned into pieces and go with the character when it is destroyed.

#include "engine/core/Component.h"

namespace engine {

class LimbPart : public Component {
    STILLCUT_COMPONENT(LimbPart)
public:
    // A part that the plane crosses is split in two when this is set; otherwise it goes whole to
    // the side its centre lies on (a helmet, a shield).
    bool cuttable = true;

    void Fields(FieldVisitor& v) override;
};

}  // namespace engine
