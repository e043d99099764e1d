#pragma once
// Moves its entity round a path's waypoints in a loop, in scaled time (it stands still while the
// thumb is lifted), and drags an enemy along on one of its points until that enemy dies.

#include "engine/core/Component.h"

namespace game {

class EditorPath;
class EnnemyController;

class MoveOnPath : public engine::Component {
    STILLCUT_COMPONENT(MoveOnPath)
public:
    engine::Ref<EditorPath> pathToFollow;
    int currentWaypointId = 0;
    float speed = 0;
    float reachDistance = 1;
    float rotationSpeed = 5;
    engine::Ref<EnnemyController> ennemyFollowing;
    engine::Ref<engine::Entity> pointToFollow;
    engine::vec3 lastPos{0};
    engine::vec3 currentPos{0};

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
};

}  // namespace game
