#include "engine/animation/TweenSystem.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

STILLCUT_REGISTER_SYSTEM(TweenSystem, 100);

namespace {
// Same slack as the routine waits: 30 frames of 1/30 s end a 1 s tween, not a frame later.
constexpr double kClockSlack = 1e-6;

bool OwnerGone(const TweenState& t) { return t.owner && !ObjectTable::Find(t.owner); }
}  // namespace

TweenSystem* TweenSystem::Current() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<TweenSystem>() : nullptr;
}

uint64_t TweenSystem::Add(std::unique_ptr<TweenState> tween) {
    static uint64_t nextId = 1;  // unique across worlds, so a handle never finds another world's tween
    tween->id = nextId++;
    const World* w = World::CurrentOrNull();
    tween->createdFrame = w ? w->time.frameCount : 0;
    byId_[tween->id] = tween.get();
    tweens_.push_back(std::move(tween));
    return tweens_.back()->id;
}

TweenState* TweenSystem::Find(uint64_t id) {
    auto it = byId_.find(id);
    return it == byId_.end() || it->second->done ? nullptr : it->second;
}

void TweenSystem::Finish(TweenState& t) {
    t.done = true;
    if (t.onComplete) {
        auto fn = std::move(t.onComplete);  // runs once even if the callback pokes its own tween
        fn();
    }
}

void TweenSystem::Kill(uint64_t id, bool complete) {
    TweenState* t = Find(id);
    if (!t) return;
    if (!complete || OwnerGone(*t)) {
        t->done = true;
        return;
    }
    if (!t->started) {
        t->started = true;
        if (t->capture) t->capture();
    }
    if (t->apply) t->apply(1);
    Finish(*t);
}

int TweenSystem::KillAll(ObjectId owner, bool complete) {
    if (!owner) return 0;
    std::vector<uint64_t> ids;
    for (const auto& t : tweens_)
        if (!t->done && t->owner == owner) ids.push_back(t->id);
    for (uint64_t id : ids) Kill(id, complete);
    return static_cast<int>(ids.size());
}

size_t TweenSystem::ActiveCount() const {
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->done; }));
}

void TweenSystem::Step(TweenState& t, float dt, long frame) {
    if (t.done) return;
    if (OwnerGone(t)) {
        t.done = true;  // the target went away: stop without a word, callbacks included
        return;
    }
    if (frame != t.createdFrame) t.clock += dt;
    if (t.clock + kClockSlack < t.delay) return;
    if (!t.started) {
        t.started = true;
        if (t.capture) t.capture();
        if (t.onStart) {
            auto fn = std::move(t.onStart);
            fn();
        }
        if (t.done || OwnerGone(t)) {
            t.done = true;
            return;
        }
    }
    const double run = t.clock - t.delay;
    const bool end = t.duration <= 0 || run + kClockSlack >= t.duration;
    const float progress = end ? 1.0f : static_cast<float>(run / t.duration);
    if (t.apply) t.apply(Evaluate(t.ease, progress));
    if (t.onUpdate) {
        auto fn = t.onUpdate;  // a copy: the callback may replace it
        fn();
        if (t.done || OwnerGone(t)) {
            t.done = true;
            return;
        }
    }
    if (end) Finish(t);
}

void TweenSystem::AfterUpdate(World& world) {
    const Time& time = world.time;
    // Index loop: callbacks may start new tweens, which join this pass (they do not move yet).
    for (size_t i = 0; i < tweens_.size(); ++i) {
        TweenState& t = *tweens_[i];
        Step(t, t.ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime, time.frameCount);
    }
    for (const auto& t : tweens_)
        if (t->done) byId_.erase(t->id);
    std::erase_if(tweens_, [](const auto& t) { return t->done; });
}

}  // namespace engine
