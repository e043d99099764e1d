#include "engine/effects/ParticleSimulation.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"

namespace engine {

STILLCUT_REGISTER_SYSTEM(ParticleSimulation, 300);

void ParticleSimulation::Register(ParticleSystem* system) {
    // Compared by id: the same answer as comparing targets for a live system, without looking up
    // every registered one (a level's copy registers its systems one by one).
    const ObjectId id = system->Id();
    if (std::none_of(systems_.begin(), systems_.end(), [&](const Ref<ParticleSystem>& r) { return r.Id() == id; }))
        systems_.emplace_back(system);
}

void ParticleSimulation::Unregister(ParticleSystem* system) {
    std::erase_if(systems_, [&](const Ref<ParticleSystem>& r) { return r.Get() == system; });
}

void ParticleSimulation::AfterUpdate(World& world) {
    std::erase_if(systems_, [](const Ref<ParticleSystem>& r) { return !r.Get(); });
    const std::vector<Ref<ParticleSystem>> walk = systems_;  // a stop action may unregister systems
    for (const Ref<ParticleSystem>& ref : walk) {
        ParticleSystem* p = ref.Get();
        if (p && p->IsActiveAndEnabled())
            p->Simulate(p->unscaledTime ? world.time.unscaledDeltaTime : world.time.deltaTime);
    }
}

}  // namespace engine
