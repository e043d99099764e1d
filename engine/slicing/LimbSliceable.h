#pragma once
// On the root of a character that the limb slicer may cut. Cut() splits the character by a world
// plane into physical pieces built from its LimbPart meshes and destroys the character entity
// (deferred, so its destroy handlers run at the end of the frame). Destroying or disabling this
// component makes the character uncuttable; a corpse keeps its shape that way.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/geometry/GeometryAssets.h"

namespace engine {

class LimbSliceable : public Component {
    STILLCUT_COMPONENT(LimbSliceable)
public:
    // Cut face of the sliced parts; when empty, the material the cutting edge offers.
    Asset<Material> cutMaterial;
    // Layer of the pieces (0..31); -1 keeps the layer of the part (or, for a whole side made of
    // several parts, of the character root).
    int pieceLayer = -1;
    // Mass of each piece, kilograms.
    float pieceMass = 1;
    // Speed each piece gains away from the cut plane, units per second, on top of the velocity
    // the character had.
    float separationSpeed = 2;
    // Impulse pushing every piece away from the point of the plane nearest the character's
    // centre (0: none).
    float explosionForce = 0;
    // Spin, radians per second, given to every piece below the cut so it topples away from the
    // blade (a pair of legs left standing reads as a live character); 0: none.
    float toppleSpeed = 0;
    // Seconds of scaled time the pieces stay before they are destroyed; 0 keeps them.
    float pieceLifetime = 0;

    void Fields(FieldVisitor& v) override;

    // False once cut, while disabled or inactive, and when it or its character is being destroyed.
    bool CanBeCut() const;
    // Builds the pieces (returned, new root entities) and destroys the character. `fallbackCut`
    // is the cut face used when `cutMaterial` is empty. Nothing happens when CanBeCut() is false.
    std::vector<Entity*> Cut(vec3 planePoint, vec3 planeNormal,
                             std::shared_ptr<Material> fallbackCut = nullptr);

    // Runs on every piece a cut builds, once it is complete (body, collider, lifetime): the game
    // gives its pieces what it wants debris to have. Empty: the pieces stay as built.
    using PieceHook = std::function<void(Entity& piece)>;
    static void SetPieceHook(PieceHook hook);

private:
    bool cut_ = false;
};

}  // namespace engine
