/*
 * Keeps a list of animators and advances the enabled ones once per frame. Register and Unregister
 * edit the list; AfterUpdate first drops entries whose animator is gone, then gives each active
 * one the scaled or unscaled frame time.
 */
#include "engine/animation/AnimatorSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/World.h"

namespace engine {

STILLCUT_REGISTER_SYSTEM(AnimatorSystem, 200);

void AnimatorSystem::Register(Animator* animator) {
    // A repeated registration is ignored, since a second entry would advance the animator twice
    // per frame.
    if (std::none_of(animators_.begin(), animators_.end(), [&](const Ref<Animator>& r) { return r.Get() == animator; }))
        animators_.emplace_back(animator);
}

void AnimatorSystem::Unregister(Animator* animator) {
    std::erase_if(animators_, [&](const Ref<Animator>& r) { return r.Get() == animator; });
}

void AnimatorSystem::AfterUpdate(World& world) {
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r.Get(); });
    // Index loop over a copy of the count: a state change could, through game code, add animators.
    const size_t n = animators_.size();
    // The second bound covers an Advance that leads to Unregister, which shrinks the list
    // mid-loop.
    for (size_t i = 0; i < n && i < animators_.size(); ++i) {
        Animator* a = animators_[i].Get();
        if (a && a->IsActiveAndEnabled()) a->Advance(a->unscaledTime ? world.time.unscaledDeltaTime : world.time.deltaTime);
    }
}

}  // namespace engine
