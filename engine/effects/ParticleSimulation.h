#pragma once
// Advances every enabled particle system once per frame, after the animators (AfterUpdate), so
// emitters carried by animated bones emit from where the pose put them.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace engine {

class ParticleSystem;

class ParticleSimulation : public System {
public:
    explicit ParticleSimulation(World&) {}
    void Register(ParticleSystem* system);
    void Unregister(ParticleSystem* system);
    void AfterUpdate(World& world) override;

private:
    std::vector<Ref<ParticleSystem>> systems_;
};

}  // namespace engine
