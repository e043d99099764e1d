#pragma once
// An enemy base: while the level runs and the player is within `rangeDetect`, it keeps making
// new enemies from a template at its spawn point, each growing into view. What it makes belongs
// to no wave. It has no death of its own.

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace game {

class GameState;

class EnemyBase : public engine::Component {
    STILLCUT_COMPONENT(EnemyBase)
public:
    engine::Asset<engine::Template> ennemyToSpawn;
    engine::Ref<engine::Entity> spawnPos;
    float timeBetweenSpawn = 0;
    engine::Ref<GameState> gm;
    float rangeDetect = 0;

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    // The endless spawn routine.
    engine::Routine SpawnEnemy();

    // Whether a living enemy stands within reach of `p` (on the same floor).
    bool SpotTaken(const engine::vec3& p) const;
    // Where the next newcomer can stand: the spawn point, else the first free place of a fan
    // opening out of the door. Nothing when every place is taken: the next one waits for room.
    // An enemy that stands still on the spawn point (one of its own, or one the level placed
    // there) would otherwise keep the base shut for the rest of the level.
    std::optional<engine::vec3> FreeSpawnSpot() const;

    // The scale a newcomer starts from. Not quite zero: a collider of zero size has no shape
    // for the physics engine to work with.
    static constexpr float kStartScale = 0.02f;
    static constexpr float kGrownScale = 1.2f;
    static constexpr float kGrowSeconds = 0.5f;
    // How close to the spawn point another enemy blocks it, units.
    static constexpr float kRoomNeeded = 0.8f;
};

}  // namespace game
