/*
 * Builds tweens and lets callers adjust them through handles. Each factory wraps its target in two
 * closures, one that captures the start value and one that applies a progress, and Make stores
 * them in a TweenState handed to the current TweenSystem. The system owns that state; a handle
 * carries only the id and looks the state up again on every call. The start value lives in a
 * shared cell, because the two closures are separate objects that must see the same value.
 */
#include "engine/animation/Tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/animation/TweenSystem.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Id 0 marks an empty handle and skips the lookup. The pointer is borrowed from the system, so
// callers use it at once and never keep it; null turns the handle's setters into no-ops that still
// return the handle for chaining.
TweenState* Live(uint64_t id) {
    TweenSystem* s = id ? TweenSystem::Current() : nullptr;
    return s ? s->Find(id) : nullptr;
}

// Common checks and bookkeeping of every factory. `what` names the tween in error lines.
TweenHandle Make(const char* what, const Object* owner, bool needsOwner, float duration,
                 std::function<void()> capture, std::function<void(float)> apply, Ease ease = kDefaultEase) {
    // Factories that touch an entity pass needsOwner as true. For accessor tweens a null owner is
    // allowed and leaves the tween unbound.
    if (needsOwner && !owner) {
        Log::Error(std::string("Tween::") + what + ": the target is missing");
        return {};
    }
    TweenSystem* system = TweenSystem::Current();
    if (!system) {
        Log::Error(std::string("Tween::") + what + ": no tween system runs in this world");
        return {};
    }
    // Catches NaN, infinity and negative lengths. The tween is still created with length 0, so the
    // caller gets a handle and can attach callbacks to it.
    if (!std::isfinite(duration) || duration < 0) {
        Log::Error(std::string("Tween::") + what + ": duration " + std::to_string(duration) +
                   " is not a length of time; the tween ends at once");
        duration = 0;
    }
    auto t = std::make_unique<TweenState>();
    // Only the id is stored, not the pointer, so the state itself holds nothing that dangles when
    // the owner is destroyed.
    t->owner = owner ? owner->Id() : ObjectId{};
    t->duration = duration;
    t->ease = ease;
    t->capture = std::move(capture);
    t->apply = std::move(apply);
    return TweenHandle(system->Add(std::move(t)));
}

template <class T>
TweenHandle ValueTween(const char* what, std::function<T()> get, std::function<void(T)> set, const T& to,
                       float duration, const Object* owner, bool needsOwner) {
    // Tested before the accessors because the entity factories pass a null getter along with a
    // null target; the log then names the target as missing, not an accessor.
    if (needsOwner && !owner) {
        Log::Error(std::string("Tween::") + what + ": the target is missing");
        return {};
    }
    if (!get || !set) {
        Log::Error(std::string("Tween::") + what + ": an accessor is missing");
        return {};
    }
    // Filled by the capture closure, so apply must not run before capture. With a start of 2, a
    // target of 6 and p = 0.25, apply sets 2 + 4 * 0.25 = 3. From p = 1 on it sets the target
    // itself, which leaves no rounding error at the end.
    auto from = std::make_shared<T>();
    return Make(
        what, owner, needsOwner, duration, [from, get] { *from = get(); },
        [from, set, to](float p) { set(p >= 1 ? to : *from + (to - *from) * p); });
}

}  // namespace

// ---------------------------------------------------------------- handle

TweenHandle TweenHandle::SetDelay(float seconds) const {
    if (TweenState* t = Live(id_)) {
        if (!std::isfinite(seconds) || seconds < 0) {
            Log::Error("tween delay " + std::to_string(seconds) + " is not a length of time; no delay is used");
            seconds = 0;
        }
        // A delay has no meaning once the tween has started, so a late call leaves the state
        // alone.
        if (!t->started) t->delay = seconds;
    }
    return *this;
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
    // Unlike the delay, the ease can be replaced while the tween is running.
    if (TweenState* t = Live(id_)) t->ease = ease;
    return *this;
}

TweenHandle TweenHandle::SetIgnoreTimeScale(bool ignore) const {
    if (TweenState* t = Live(id_)) t->ignoreTimeScale = ignore;
    return *this;
}

TweenHandle TweenHandle::OnStart(std::function<void()> fn) const {
    // Dropped after the start, as the moment for the callback has passed. The update and
    // completion callbacks can be set later, and a new one replaces the old.
    if (TweenState* t = Live(id_); t && !t->started) t->onStart = std::move(fn);
    return *this;
}

TweenHandle TweenHandle::OnUpdate(std::function<void()> fn) const {
    if (TweenState* t = Live(id_)) t->onUpdate = std::move(fn);
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> fn) const {
    if (TweenState* t = Live(id_)) t->onComplete = std::move(fn);
    return *this;
}

void TweenHandle::Kill(bool complete) const {
    if (TweenSystem* s = id_ ? TweenSystem::Current() : nullptr) s->Kill(id_, complete);
}

bool TweenHandle::IsActive() const { return Live(id_) != nullptr; }

// ---------------------------------------------------------------- factories

TweenHandle Tween::Scale(Entity* target, const vec3& to, float duration) {
    // The closures hold the raw entity pointer, so the target is also passed as owner: that
    // binding ends the tween when the entity is destroyed. Move and LocalMove depend on the same
    // arrangement.
    return ValueTween<vec3>(
        "Scale", target ? std::function<vec3()>([target] { return target->transform.LocalScale(); }) : nullptr,
        [target](vec3 v) { target->transform.SetLocalScale(v); }, to, duration, target, true);
}

TweenHandle Tween::Move(Entity* target, const vec3& to, float duration) {
    return ValueTween<vec3>(
        "Move", target ? std::function<vec3()>([target] { return target->transform.Position(); }) : nullptr,
        [target](vec3 v) { target->transform.SetPosition(v); }, to, duration, target, true);
}

TweenHandle Tween::LocalMove(Entity* target, const vec3& to, float duration) {
    return ValueTween<vec3>(
        "LocalMove",
        target ? std::function<vec3()>([target] { return target->transform.LocalPosition(); }) : nullptr,
        [target](vec3 v) { target->transform.SetLocalPosition(v); }, to, duration, target, true);
}

TweenHandle Tween::PunchScale(Entity* target, const vec3& punch, float duration, int vibrato, float elasticity) {
    // At least one half wave, so a vibrato of zero or less still gives a single outward swing that
    // returns to the start.
    const float swings = static_cast<float>(std::max(vibrato, 1));
    // A non-finite elasticity counts as 1, because std::clamp would let NaN through into the
    // scale.
    const float back = std::clamp(std::isfinite(elasticity) ? elasticity : 1.0f, 0.0f, 1.0f);
    auto origin = std::make_shared<vec3>(1);
    // Each step is computed from the captured origin rather than the current scale, so offsets
    // don't pile up from frame to frame. With a vibrato of 10 and a punch of 0.5, p = 0.05 is the
    // first peak: the sine is 1, the envelope 0.95, and the scale is origin + 0.475. At p = 0.15
    // the sine is -1, giving origin - 0.425 at full elasticity.
    return Make(
        "PunchScale", target, true, duration, [origin, target] { *origin = target->transform.LocalScale(); },
        [origin, target, punch, swings, back](float p) {
            if (p >= 1) {
                target->transform.SetLocalScale(*origin);
                return;
            }
            // A sine of `swings` half waves under a linearly shrinking envelope: out, back past the
            // start by `elasticity` of the swing, out again, smaller each time, and still at the end.
            float wave = std::sin(p * swings * math::kPi);
            if (wave < 0) wave *= back;
            target->transform.SetLocalScale(*origin + punch * (wave * (1 - p)));
        },
        Ease::Linear);
}

TweenHandle Tween::Float(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                         const Object* owner) {
    return ValueTween<float>("Float", std::move(get), std::move(set), to, duration, owner, false);
}

TweenHandle Tween::Vector2(std::function<vec2()> get, std::function<void(vec2)> set, const vec2& to,
                           float duration, const Object* owner) {
    return ValueTween<vec2>("Vector2", std::move(get), std::move(set), to, duration, owner, false);
}

TweenHandle Tween::Vector3(std::function<vec3()> get, std::function<void(vec3)> set, const vec3& to,
                           float duration, const Object* owner) {
    return ValueTween<vec3>("Vector3", std::move(get), std::move(set), to, duration, owner, false);
}

TweenHandle Tween::AnchoredMove(std::function<vec2()> get, std::function<void(vec2)> set, const vec2& to,
                                float duration, const Object* owner) {
    return ValueTween<vec2>("AnchoredMove", std::move(get), std::move(set), to, duration, owner, false);
}

TweenHandle Tween::AnchoredMoveY(std::function<vec2()> get, std::function<void(vec2)> set, float y, float duration,
                                 const Object* owner) {
    // ValueTween would interpolate both coordinates, so this goes to Make directly and has to
    // check the accessors itself; calling an empty std::function throws.
    if (!get || !set) {
        Log::Error("Tween::AnchoredMoveY: an accessor is missing");
        return {};
    }
    // Only y moves: x is read afresh each frame, so a tween on x can run alongside.
    auto fromY = std::make_shared<float>(0);
    return Make(
        "AnchoredMoveY", owner, false, duration, [fromY, get] { *fromY = get().y; },
        [fromY, get, set, y](float p) {
            vec2 v = get();
            v.y = p >= 1 ? y : *fromY + (y - *fromY) * p;
            set(v);
        });
}

TweenHandle Tween::Fade(std::function<float()> getAlpha, std::function<void(float)> setAlpha, float alpha,
                        float duration, const Object* owner) {
    return ValueTween<float>("Fade", std::move(getAlpha), std::move(setAlpha), alpha, duration, owner, false);
}

int Tween::KillAll(const Object* owner, bool complete) {
    TweenSystem* s = TweenSystem::Current();
    // A null owner kills nothing and returns 0, so tweens made without an owner can't be stopped
    // this way; they need their own handle.
    return s && owner ? s->KillAll(owner->Id(), complete) : 0;
}

}  // namespace engine
