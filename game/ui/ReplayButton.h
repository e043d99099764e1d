#pragma once
// The win screen's "回放": a small button beside the plain claim, shown and hidden with it, that
// plays the level just won again from the run's recording at the speed of game time (frozen
// stretches skipped), then comes back to this screen as it was (engine/app/SessionReplay.h).
// It also marks where the level starts (the first frame the level runs, the player's first move)
// and where it ends (the first frame of the settled win screen).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class ReplayButton : public engine::Component {
    STILLCUT_COMPONENT(ReplayButton)
public:
    // The claim button this one appears and disappears with.
    engine::Ref<engine::Entity> follow;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void Play();

private:
    bool levelStarted_ = false;
    bool levelEndMarked_ = false;
};

}  // namespace game
