#pragma once
// The one writer of the world's time scale. Every part of the game that wants time to run faster,
// slower or not at all asks here, and the answer follows one precedence:
//   1. a hold (the exit panel is up) freezes time, whatever else asks;
//   2. otherwise the level's own speed: the drag's speed, 0 with the thumb lifted, 1 for an
//      outcome sequence (win or loss) and at scene start.
// The level's speed is remembered under a hold, so closing the panel gives back the speed the
// player was last asking for.

#include "engine/core/System.h"

namespace engine {
class World;
}

namespace game {

class TimePolicy : public engine::System {
public:
    explicit TimePolicy(engine::World& world) : world_(world) {}
    // The policy of `world` (made on first use for a world built without systems).
    static TimePolicy& Of(engine::World& world);

    // What decides the time scale at one moment.
    struct Requests {
        bool exitPanel = false;  // the back key's panel is up
        float levelSpeed = 1;    // the speed the level asks for when nothing holds it
    };
    static float Resolve(const Requests& r);

    void Drag(float speed) { SetLevelSpeed(speed); }  // the thumb on the stick
    void Lift() { SetLevelSpeed(0); }                // the thumb lifted: the level freezes
    void Outcome() { SetLevelSpeed(1); }             // a win or loss sequence runs at full speed
    void OpenExitPanel();
    void CloseExitPanel();
    // A fresh scene: no panel up, full speed.
    void SceneStarted();

    const Requests& Current() const { return requests_; }

private:
    void SetLevelSpeed(float speed);
    void Apply();

    engine::World& world_;
    Requests requests_;
};

}  // namespace game
