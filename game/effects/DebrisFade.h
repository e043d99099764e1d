#pragma once
// On a cut piece or a loose limb: once it has lain still for a while it sinks into the floor and
// is removed, so the floor stays readable wave after wave. The flight and the landing are left
// alone: only a piece at rest goes, and only in scaled time (a frozen level keeps every piece).
//
// At rest means slower than `restSpeed` and turning slower than `restSpin` (a body the physics
// has put to sleep counts). `restTime` seconds of that in a row start the sink: the piece leaves
// the physics world (nothing lying on it is held up, nothing finds it to cut again) and slides
// down by its own height over `sinkTime` seconds, then goes.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class DebrisFade : public engine::Component {
    STILLCUT_COMPONENT(DebrisFade)
public:
    float restSpeed = 0.15f;  // units per second
    float restSpin = 0.6f;    // radians per second
    float restTime = 8;       // scaled seconds at rest before the sink starts
    float sinkTime = 1.2f;    // scaled seconds from the start of the sink to the removal

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;

    bool Sinking() const { return sinking_; }
    // Scaled seconds the piece has been at rest, in a row.
    float StillFor() const { return still_; }

    // Gives `piece` its fade (once: a piece that already has one keeps it).
    static DebrisFade* AddTo(engine::Entity& piece);

private:
    void StartSink();

    float still_ = 0;
    bool sinking_ = false;
    float sunk_ = 0;      // scaled seconds into the sink
    float depth_ = 0;     // how far it sinks: its height and a little more
    engine::vec3 from_{0};
};

}  // namespace game
