#include "game/rules/TimePolicy.h"

#include <memory>

#include "engine/core/World.h"

namespace game {

// No frame hook: the policy only answers requests. Registered so that every world owns one from
// the start (adding a system while the world walks its systems would not be safe).
STILLCUT_REGISTER_SYSTEM(TimePolicy, 1000);

TimePolicy& TimePolicy::Of(engine::World& world) {
    if (TimePolicy* p = world.GetSystem<TimePolicy>()) return *p;
    return *static_cast<TimePolicy*>(world.AddSystem(std::make_unique<TimePolicy>(world)));
}

float TimePolicy::Resolve(const Requests& r) {
    if (r.exitPanel) return 0;
    return r.levelSpeed > 0 ? r.levelSpeed : 0;
}

void TimePolicy::OpenExitPanel() {
    requests_.exitPanel = true;
    Apply();
}

void TimePolicy::CloseExitPanel() {
    requests_.exitPanel = false;
    Apply();
}

void TimePolicy::SceneStarted() {
    requests_ = Requests{};
    Apply();
}

void TimePolicy::SetLevelSpeed(float speed) {
    requests_.levelSpeed = speed;
    Apply();
}

void TimePolicy::Apply() {
    world_.time.timeScale = Resolve(requests_);
}

}  // namespace game
