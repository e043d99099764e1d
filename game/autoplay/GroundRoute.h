#pragma once
// The way over the ground to a point the bot heads for. Its lines of play look a moment ahead
// only, so a gap, a pit or the hole of a ring between the player and its target would hold it at
// the edge for ever; when the straight way is not ground all along, the bot heads for the
// farthest point of the shortest way round that it can walk to straight.

#include <functional>

#include "engine/core/Math.h"

namespace game {

class GroundRoute {
public:
    using Standable = std::function<bool(const engine::vec3&)>;
    // `to` itself when the straight way is ground, else a point on the way round (`to` again
    // when there is no way round within reach).
    static engine::vec3 Toward(const engine::vec3& from, const engine::vec3& to, const Standable& standable);
    // Ground all along the straight way, with room either side for the player's body.
    static bool Clear(const engine::vec3& from, const engine::vec3& to, const Standable& standable);
};

}  // namespace game
