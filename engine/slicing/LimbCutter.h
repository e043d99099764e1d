#pragma once
// The cut itself, apart from the components that trigger and configure it.
//
// Every part is first baked into a frame of its own: the mesh's vertices are moved by the part's
// full local-to-world matrix relative to a rigid frame (the part's world position and rotation),
// so nested parts under scaled or sheared parents keep their exact world shape while the piece
// entity carries only a position and a rotation. The plane is then expressed in that frame and
// the baked mesh is classified (wholly on one side) or split by MeshSlicer. Pieces are new root
// entities, each with its own mesh, renderer, collider and body, so the game's ordinary mesh
// slicing can cut them again like any other object.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/geometry/Material.h"
#include "engine/geometry/Mesh.h"

namespace engine {

class Entity;
class LimbPart;

struct LimbCutSettings {
    std::shared_ptr<Material> crossSection;  // may be empty: the cut face is drawn plain white
    bool ragdollPieces = false;              // one piece per part instead of one per side
    int pieceLayer = -1;
    float pieceMass = 1;
    float separationSpeed = 2;
    float explosionForce = 0;
    float toppleSpeed = 0;  // spin of the lower side's pieces, away from the plane point
    float pieceLifetime = 0;
};

class LimbCutter {
public:
    // Builds the pieces of `character` cut by the world plane (the normal must be unit length)
    // from `parts`, and returns them. The character itself is not touched.
    static std::vector<Entity*> Cut(Entity& character, const std::vector<LimbPart*>& parts, vec3 planePoint,
                                    vec3 planeNormal, const LimbCutSettings& settings);

    // Whether a convex hull of the positions has a real volume; a sliver thinner than about a
    // hundredth of its size gets a box collider instead.
    static bool HullUsable(const std::vector<vec3>& positions);
};

}  // namespace engine
