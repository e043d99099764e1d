#pragma once
// Slicing at the entity level: the three operations the game's cutting code calls. Slice cuts an
// entity's mesh by a world-space plane; the hull entities are new active root entities holding
// one piece each, drawn with the source's materials plus the cut face's, standing where the source
// is in the world (PieceBake.h: its world position and rotation, the rest of its world transform
// baked into the piece's mesh). The source entity is left untouched.

#include <memory>
#include <optional>

#include "engine/core/Math.h"
#include "engine/geometry/MeshSlicer.h"

namespace engine {

class Entity;

class EntitySlicer {
public:
    // Nothing when the entity has no mesh or the plane misses it.
    static std::optional<SlicedHull> Slice(Entity& source, vec3 planePoint, vec3 planeNormal,
                                           std::shared_ptr<Material> crossSectionMaterial);
    // Nothing when that side is empty or the source's world scale is zero.
    static Entity* CreateLowerHull(const SlicedHull& hull, Entity& source);
    static Entity* CreateUpperHull(const SlicedHull& hull, Entity& source);
};

}  // namespace engine
