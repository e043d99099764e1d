#pragma once
// Chooses the live virtual camera and moves the rigs' cameras, after LateUpdate (the Render hook,
// early in it so renderers registered after it draw from the new placement).

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace engine {

class CameraRig;
class VirtualCamera;

class CameraRigSystem : public System {
public:
    explicit CameraRigSystem(World&) {}

    void Register(VirtualCamera* camera);
    void Unregister(VirtualCamera* camera);
    void Register(CameraRig* rig);
    void Unregister(CameraRig* rig);

    // The enabled virtual camera of highest priority, newest raise first among equals.
    VirtualCamera* Live();

    void Render(World& world) override;

private:
    std::vector<Ref<VirtualCamera>> cameras_;
    std::vector<Ref<CameraRig>> rigs_;
};

}  // namespace engine
