#include "game/projectiles/BouncyMissile.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(BouncyMissile);

void BouncyMissile::Fields(FieldVisitor& v) {
    Missile::Fields(v);
    v("initialVelocity", initialVelocity);
    v("minVelocity", minVelocity);
    v("lastFrameVelocity", lastFrameVelocity);
    v("rb", rb);
    v("colliderShuriken", colliderShuriken);
}

}  // namespace game
