#pragma once
// The ground a hostage stands on: its floor shows the danger material while enemies are inside
// the area's trigger volume, the safe one otherwise.

#include <vector>

#include "engine/core/Component.h"
#include "engine/geometry/GeometryAssets.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class HostageSafeArea : public engine::Component {
    STILLCUT_COMPONENT(HostageSafeArea)
public:
    engine::Asset<engine::Material> safeMat;
    engine::Asset<engine::Material> danger;
    int enterEnemyNum = 0;
    engine::Ref<engine::MeshRenderer> safeMesh;

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    // The enemy colliders inside. The physics drops a pair without an end call when its collider
    // goes (cut, destroyed, switched off), so those are let go here instead: a floor must not
    // stay in the danger look for an enemy that is no longer there. An enemy that dies inside
    // (its ragdoll may lie there) stops counting too.
    std::vector<engine::Ref<engine::Collider>> inside_;
    void ForgetGone();
};

}  // namespace game
