#include "game/effects/GrappleHold.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "game/effects/GrappleEffect.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(GrappleHold);

void GrappleHold::Fields(FieldVisitor& v) {
    v("grappleEffect", grappleEffect);
    v("target", target);
    v("targetOffset", targetOffset);
    v("holdClock", holdClock);
    v("fired", fired);
    v("released", released);
}

void GrappleHold::Awake() {
    if (!grappleEffect) grappleEffect = GetEntity()->GetComponent<GrappleEffect>();
}

void GrappleHold::Update() {
    GrappleEffect* rope = grappleEffect.Get();
    if (!rope || released) return;
    Entity* tied = target.Get();
    const bool there = tied && tied->ActiveInHierarchy();
    if (!fired) {
        if (!there) return;
        rope->DoGrapple(tied->transform.TransformPoint(targetOffset));
        fired = true;
        return;
    }
    if (!there) {
        // Cut loose: the rope winds back from where it reaches now, not from a clock that ran on
        // for the whole level (the reach only shrinks once the clock is back under 1/DistanceSpeed).
        released = true;
        if (rope->DistanceSpeed > 0)
            rope->scaledTimeOffset = std::min(rope->scaledTimeOffset, 1.0f / rope->DistanceSpeed);
        rope->StopGrapple();
        return;
    }
    rope->SetGrapplePoint(tied->transform.TransformPoint(targetOffset));
    rope->scaledTimeOffset = std::min(rope->scaledTimeOffset, holdClock);
}

}  // namespace game
