#include "game/effects/DebrisFade.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(DebrisFade);

namespace {
// Below the floor's top by this much more than its height: no sliver of it shows at the end.
constexpr float kSinkMargin = 0.05f;
}  // namespace

void DebrisFade::Fields(FieldVisitor& v) {
    v("restSpeed", restSpeed);
    v("restSpin", restSpin);
    v("restTime", restTime);
    v("sinkTime", sinkTime);
}

DebrisFade* DebrisFade::AddTo(Entity& piece) {
    if (auto* fade = piece.GetComponent<DebrisFade>()) return fade;
    return piece.AddComponent<DebrisFade>();
}

void DebrisFade::Update() {
    const float dt = GetWorld().time.deltaTime;
    if (!(dt > 0)) return;  // frozen: nothing settles, nothing sinks
    Entity* self = GetEntity();
    if (sinking_) {
        sunk_ += dt;
        const float t = sinkTime > 0 ? std::min(1.f, sunk_ / sinkTime) : 1.f;
        self->transform.SetPosition(from_ - vec3(0, depth_ * t, 0));
        if (t >= 1) GetWorld().Destroy(self);
        return;
    }
    const Rigidbody* body = self->GetComponent<Rigidbody>();
    // A kinematic body is held by something (a hand, a trap): it is not lying anywhere.
    const bool resting = body && !body->isKinematic &&
                         (body->IsSleeping() || (glm::length(body->Velocity()) < restSpeed &&
                                                 glm::length(body->AngularVelocity()) < restSpin));
    still_ = resting ? still_ + dt : 0;
    if (still_ >= restTime) StartSink();
}

void DebrisFade::StartSink() {
    Entity* self = GetEntity();
    World& world = GetWorld();
    sinking_ = true;
    from_ = self->transform.Position();
    float height = 0;
    if (const auto* filter = self->GetComponent<MeshFilter>(); filter && filter->GetMesh())
        height = filter->GetMesh()->GetBounds().Transformed(self->transform.LocalToWorld()).Size().y;
    depth_ = height + kSinkMargin;
    // Out of the physics world at once, so a later step of this frame does not push it back up.
    if (auto* body = self->GetComponent<Rigidbody>()) {
        body->SetEnabled(false);
        world.Destroy(body);
    }
    for (Collider* collider : self->GetComponents<Collider>()) {
        collider->SetEnabled(false);
        world.Destroy(collider);
    }
}

}  // namespace game
