#pragma once
// Advances every tween of a world once per frame, after Update and the routines (the AfterUpdate
// hook), in the order the tweens were made: of two tweens on one value, the newer one writes last.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/animation/Ease.h"
#include "engine/core/Object.h"
#include "engine/core/System.h"

namespace engine {

struct TweenState {
    uint64_t id = 0;
    ObjectId owner;  // empty: not bound to an object
    float duration = 0;
    float delay = 0;
    Ease ease = kDefaultEase;
    bool ignoreTimeScale = false;
    long createdFrame = 0;
    double clock = 0;  // seconds counted since the frame it was made in
    bool started = false;
    bool done = false;  // completed or killed; removed after the pass
    std::function<void()> capture;       // reads the start value
    std::function<void(float)> apply;    // writes the value at an eased progress in [0, 1]
    std::function<void()> onStart, onUpdate, onComplete;
};

class TweenSystem : public System {
public:
    explicit TweenSystem(World&) {}

    // The current world's tween system, or nullptr (a bare world has none).
    static TweenSystem* Current();

    // Takes the tween; it first moves on the frame after this one.
    uint64_t Add(std::unique_ptr<TweenState> tween);
    TweenState* Find(uint64_t id);
    void Kill(uint64_t id, bool complete);
    int KillAll(ObjectId owner, bool complete);
    size_t ActiveCount() const;

    void AfterUpdate(World& world) override;

private:
    // Starts, moves and completes one tween.
    void Step(TweenState& t, float dt, long frame);
    void Finish(TweenState& t);

    std::vector<std::unique_ptr<TweenState>> tweens_;
    std::unordered_map<uint64_t, TweenState*> byId_;
};

}  // namespace engine
