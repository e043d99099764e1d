#pragma once
// Advances every enabled animator once per frame, after the tweens (AfterUpdate hook), on the
// scaled clock or, for animators that ask, on real time.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace engine {

class Animator;

class AnimatorSystem : public System {
public:
    explicit AnimatorSystem(World&) {}
    void Register(Animator* animator);
    void Unregister(Animator* animator);
    void AfterUpdate(World& world) override;

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
