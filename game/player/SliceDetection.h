#pragma once
// One cutting edge of the player's weapon. Its entity carries a trigger collider: whatever enters
// it starts a cut around the edge (at most one per 0.1 s of scaled time), and a hostage or a robot
// it touches dies on the spot. The edge's position is the centre of the cut box and a point of
// the cut plane; its up axis is the plane's normal.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class PlayerController;

class SliceDetection : public engine::Component {
    STILLCUT_COMPONENT(SliceDetection)
public:
    engine::Ref<PlayerController> player;
    float lastTimeDetection = 0;
    int swordNumber = 0;

    // Scaled seconds an edge waits between two accepted contacts.
    static constexpr float kCoolDown = 0.1f;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

    // What a hit looks like, for this edge and the limb slicer's: the edge's parent swells and
    // shakes back over a second, and the game manager's hit particles burst at `at`.
    static void PlayHitFeedback(engine::Entity& edge, PlayerController* owner, engine::vec3 at);
    // Makes the limb slicer's edges belong to the player and play the hit feedback. Done once at
    // start-up; callable again (tests reset the slicer's hooks).
    static void WireLimbSlicer();
};

}  // namespace game
