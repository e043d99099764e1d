#pragma once
// Tweens: a value moved from where it is to a target over a duration, after an optional delay,
// along an ease (OutQuad unless told otherwise), on the scaled clock or in real time.
//
//   Tween::Scale(panel, vec3(1), 0.25f).SetDelay(0.5f).OnComplete([] { ... });
//   TweenHandle h = Tween::PunchScale(holder, vec3(0.5f), 1).SetIgnoreTimeScale(true);
//   h.Kill();
//
// A tween takes its start value when it starts (after its delay), so a value set between the
// call and the start is respected. Tweens bound to an owner object stop silently, without their
// callbacks, once the owner is destroyed. They are advanced by the TweenSystem after Update and
// the routines; a tween made during a frame first moves on the next frame, as routine waits do.

#include <cstdint>
#include <functional>

#include "engine/animation/Ease.h"
#include "engine/core/Math.h"

namespace engine {

class Entity;
class Object;

// A tween in the current world's TweenSystem. Cheap to copy; calls on a finished, killed or
// empty handle do nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(uint64_t id) : id_(id) {}

    TweenHandle SetDelay(float seconds) const;
    TweenHandle SetEase(Ease ease) const;
    // True: the tween runs on real time and keeps going at time scale 0.
    TweenHandle SetIgnoreTimeScale(bool ignore = true) const;
    TweenHandle OnStart(std::function<void()> fn) const;
    TweenHandle OnUpdate(std::function<void()> fn) const;
    TweenHandle OnComplete(std::function<void()> fn) const;

    // Stops the tween; with `complete` it jumps to its end value and runs its completion call.
    void Kill(bool complete = false) const;
    // Running or waiting for its delay.
    bool IsActive() const;
    uint64_t Id() const { return id_; }
    explicit operator bool() const { return IsActive(); }

private:
    uint64_t id_ = 0;
};

class Tween {
public:
    // Local scale of the entity.
    static TweenHandle Scale(Entity* target, const vec3& to, float duration);
    // Shakes the local scale around its value at the start by up to `punch`, `vibrato`
    // oscillations over the duration, each smaller than the last; ends exactly on the start
    // value. `elasticity` (0..1) is how far the swing goes past the start value on the way back.
    // Punches run linearly in time unless given an ease.
    static TweenHandle PunchScale(Entity* target, const vec3& punch, float duration, int vibrato = 10,
                                  float elasticity = 1);
    // World position / local position of the entity.
    static TweenHandle Move(Entity* target, const vec3& to, float duration);
    static TweenHandle LocalMove(Entity* target, const vec3& to, float duration);

    // Generic values behind accessors, bound to `owner` (may be null: then the tween runs until it
    // ends or is killed, and the accessors must stay valid that long).
    static TweenHandle Float(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                             const Object* owner = nullptr);
    static TweenHandle Vector2(std::function<vec2()> get, std::function<void(vec2)> set, const vec2& to,
                               float duration, const Object* owner = nullptr);
    static TweenHandle Vector3(std::function<vec3()> get, std::function<void(vec3)> set, const vec3& to,
                               float duration, const Object* owner = nullptr);

    // UI helpers over the generic tweens; the accessors read and write a rectangle's anchored
    // position or a graphic's alpha, and `owner` is the UI component.
    static TweenHandle AnchoredMove(std::function<vec2()> get, std::function<void(vec2)> set, const vec2& to,
                                    float duration, const Object* owner = nullptr);
    static TweenHandle AnchoredMoveY(std::function<vec2()> get, std::function<void(vec2)> set, float y,
                                     float duration, const Object* owner = nullptr);
    static TweenHandle Fade(std::function<float()> getAlpha, std::function<void(float)> setAlpha, float alpha,
                            float duration, const Object* owner = nullptr);

    // Kills every tween bound to `owner`; returns how many.
    static int KillAll(const Object* owner, bool complete = false);
};

}  // namespace engine
