/*
 * Keeps lists of virtual cameras and rigs, and turns them into one camera move per frame. Render
 * drops dead references, places the virtual cameras, picks the live one and drives the active rigs
 * with it. Placement has to come before driving, as the rigs copy the pose they find.
 */
#include "engine/camera/CameraRigSystem.h"

#include <algorithm>

#include "engine/camera/CameraRig.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/World.h"

namespace engine {

// Early in the Render hook: the renderers come after it.
STILLCUT_REGISTER_SYSTEM(CameraRigSystem, 10);

namespace {
template <class T>
void AddOnce(std::vector<Ref<T>>& list, T* item) {
    // A second registration of the same item is ignored, so it is not updated twice in a frame.
    if (std::none_of(list.begin(), list.end(), [&](const Ref<T>& r) { return r.Get() == item; }))
        list.emplace_back(item);
}
template <class T>
void Remove(std::vector<Ref<T>>& list, T* item) {
    std::erase_if(list, [&](const Ref<T>& r) { return r.Get() == item; });
}
template <class T>
void RemoveDead(std::vector<Ref<T>>& list) {
    std::erase_if(list, [](const Ref<T>& r) { return !r.Get(); });
}
}  // namespace

void CameraRigSystem::Register(VirtualCamera* camera) { AddOnce(cameras_, camera); }
void CameraRigSystem::Unregister(VirtualCamera* camera) { Remove(cameras_, camera); }
void CameraRigSystem::Register(CameraRig* rig) { AddOnce(rigs_, rig); }
void CameraRigSystem::Unregister(CameraRig* rig) { Remove(rigs_, rig); }

VirtualCamera* CameraRigSystem::Live() {
    VirtualCamera* best = nullptr;
    for (const auto& ref : cameras_) {
        VirtualCamera* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        // Has to run before the comparison: a direct write to priority gets its new raise order
        // here, and that order settles ties. With priorities 10 and 10 and raises 3 and 7, the
        // second camera wins.
        c->NoticePriorityChange();
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->RaiseOrder() > best->RaiseOrder()))
            best = c;
    }
    return best;
}

void CameraRigSystem::Render(World& world) {
    RemoveDead(cameras_);
    RemoveDead(rigs_);
    if (rigs_.empty()) return;
    const float scaled = world.time.deltaTime, real = world.time.unscaledDeltaTime;
    // Virtual cameras are shared by the rigs and placed once, on the first rig's clock; each rig
    // still blends on its own. The dead references are gone by now, so front() can be
    // dereferenced.
    const bool realTime = rigs_.front()->ignoreTimeScale;
    for (const auto& ref : cameras_)
        if (VirtualCamera* c = ref.Get(); c && c->IsActiveAndEnabled()) c->UpdatePlacement(realTime ? real : scaled);
    VirtualCamera* live = Live();
    for (const auto& ref : rigs_)
        if (CameraRig* rig = ref.Get(); rig && rig->IsActiveAndEnabled())
            rig->Drive(live, rig->ignoreTimeScale ? real : scaled);
}

}  // namespace engine
