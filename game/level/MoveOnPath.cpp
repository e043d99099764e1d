/*
 * Steers an entity from waypoint to waypoint, wrapping to the first after the last. Each update
 * moves and turns the entity first, then picks the next waypoint, then places the followed enemy,
 * so the enemy gets this frame's position of its point.
 */
#include "game/level/MoveOnPath.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"
#include "game/enemies/EnnemyController.h"
#include "game/level/EditorPath.h"

namespace game {

using namespace engine;

STILLCUT_REGISTER_COMPONENT(MoveOnPath);

void MoveOnPath::Fields(FieldVisitor& v) {
    v("pathToFollow", pathToFollow);
    v("currentWaypointId", currentWaypointId);
    v("speed", speed);
    v("reachDistance", reachDistance);
    v("rotationSpeed", rotationSpeed);
    v("ennemyFollowing", ennemyFollowing);
    v("pointToFollow", pointToFollow);
    v("lastPos", lastPos);
    v("currentPos", currentPos);
}

void MoveOnPath::Start() { lastPos = GetTransform().Position(); }

void MoveOnPath::Update() {
    EditorPath* path = pathToFollow.Get();
    // No waypoints: stand still.
    if (!path || path->path_objs.empty()) return;
    const int count = static_cast<int>(path->path_objs.size());
    // Guards the index below against a loaded value out of range or a path that has become
    // shorter.
    if (currentWaypointId < 0 || currentWaypointId >= count) currentWaypointId = 0;
    Entity* waypoint = path->path_objs[static_cast<size_t>(currentWaypointId)].Get();
    const float dt = GetWorld().time.deltaTime;
    Transform& self = GetTransform();
    if (waypoint) {
        const vec3 p = waypoint->transform.Position();
        // Measured before the move, so arrival is noticed one frame late. With reachDistance 1 and
        // a step of 0.1, a distance of 1.05 shrinks to 0.95 but the index changes only on the next
        // update.
        const float d = glm::distance(self.Position(), p);
        self.SetPosition(math::MoveTowards(self.Position(), p, dt * speed));
        currentPos = self.Position();
        // Standing on the waypoint there is nothing to look along: keep the heading.
        const vec3 look = p - currentPos;
        // Looking along a vector of almost no length has no defined direction.
        if (glm::dot(look, look) > 1e-10f)
            self.SetRotation(math::Slerp(self.Rotation(), math::LookRotation(look), dt * rotationSpeed));
        if (d <= reachDistance) ++currentWaypointId;
    } else {
        ++currentWaypointId;  // a waypoint that is gone is passed over
    }
    if (currentWaypointId >= count) currentWaypointId = 0;
    EnnemyController* enemy = ennemyFollowing.Get();
    Entity* point = pointToFollow.Get();
    // Only the position is copied; the enemy keeps its own rotation, and is left alone once isDie
    // is set.
    if (enemy && !enemy->isDie && point) enemy->GetTransform().SetPosition(point->transform.Position());
}

}  // namespace game
