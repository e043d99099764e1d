/*
 * Guards and configures the cutting of one character. Cut refuses unless CanBeCut holds and the
 * plane is usable, then copies the component's fields into settings with bad numbers replaced,
 * gathers the active limb parts and leaves the geometry to LimbCutter. The finished pieces go
 * through one hook shared by all instances, and the character is destroyed last.
 */
#include "engine/slicing/LimbSliceable.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/slicing/LimbCutter.h"
#include "engine/slicing/LimbPart.h"
#include "engine/slicing/LimbRagdoll.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(LimbSliceable);

namespace {
LimbSliceable::PieceHook& GlobalPieceHook() {
    // A function-local static is built on first use, so a hook can be installed during static
    // initialisation of another source file.
    static LimbSliceable::PieceHook hook;
    return hook;
}
}  // namespace

void LimbSliceable::SetPieceHook(PieceHook hook) { GlobalPieceHook() = std::move(hook); }

void LimbSliceable::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("cutMaterial", cutMaterial);
    v("pieceLayer", pieceLayer);
    v("pieceMass", pieceMass);
    v("separationSpeed", separationSpeed);
    v("explosionForce", explosionForce);
    v("toppleSpeed", toppleSpeed);
    v("pieceLifetime", pieceLifetime);
}

bool LimbSliceable::CanBeCut() const {
    if (cut_ || PendingDestroy() || !IsActiveAndEnabled()) return false;
    // Destruction of any ancestor takes this entity along, so the whole parent chain is checked.
    for (const Entity* e = GetEntity(); e; e = e->Parent())
        if (e->PendingDestroy()) return false;
    return true;
}

std::vector<Entity*> LimbSliceable::Cut(vec3 planePoint, vec3 planeNormal,
                                        std::shared_ptr<Material> fallbackCut) {
    if (!CanBeCut()) return {};
    Entity& root = *GetEntity();
    // A length near zero gives no direction to normalise. Returning here leaves cut_ unset, so the
    // character can still be cut by a later call.
    const float length = glm::length(planeNormal);
    if (!std::isfinite(length) || length < 1e-6f || !std::isfinite(planePoint.x) ||
        !std::isfinite(planePoint.y) || !std::isfinite(planePoint.z)) {
        Log::Error("LimbSliceable on " + root.Path() +
                   ": the cut plane is not usable; the character is left whole");
        return {};
    }
    // Set before any piece is built: destruction is deferred, so without the flag another contact
    // in the same frame could cut the character again.
    cut_ = true;

    LimbCutSettings settings;
    settings.crossSection = cutMaterial.Empty() ? std::move(fallbackCut) : cutMaterial.Shared();
    settings.ragdollPieces = LimbRagdoll::WantsRagdollPieces(root);
    settings.pieceLayer = pieceLayer;
    if (pieceLayer < -1 || pieceLayer > 31) {
        Log::Error("LimbSliceable on " + root.Path() + ": pieceLayer " + std::to_string(pieceLayer) +
                   " is not a layer (0..31, or -1 for the parts' own); the parts' layers are used");
        settings.pieceLayer = -1;
    }
    settings.pieceMass = pieceMass;
    // The negated comparison catches NaN as well as zero and negatives; infinity needs the second
    // test.
    if (!(pieceMass > 0) || !std::isfinite(pieceMass)) {
        Log::Error("LimbSliceable on " + root.Path() + ": pieceMass must be a number above 0; 1 is used");
        settings.pieceMass = 1;
    }
    // Non-finite values become 0 without a log entry. For the force, topple and lifetime, 0
    // switches the effect off.
    settings.separationSpeed = std::isfinite(separationSpeed) ? separationSpeed : 0;
    settings.explosionForce = std::isfinite(explosionForce) ? explosionForce : 0;
    settings.toppleSpeed = std::isfinite(toppleSpeed) ? toppleSpeed : 0;
    settings.pieceLifetime = std::isfinite(pieceLifetime) ? pieceLifetime : 0;

    std::vector<LimbPart*> parts;
    for (LimbPart* part : root.GetComponentsInChildren<LimbPart>())
        if (part->Enabled() && !part->PendingDestroy()) parts.push_back(part);
    // The cut still goes on: an empty list produces no pieces, and the character is destroyed all
    // the same.
    if (parts.empty())
        Log::Warning("LimbSliceable on " + root.Path() +
                     ": no LimbPart below it; the character is removed without "
                     "pieces");

    // Dividing by the length supplies the unit normal LimbCutter needs: (0, 2, 0) becomes (0, 1,
    // 0).
    std::vector<Entity*> pieces = LimbCutter::Cut(root, parts, planePoint, planeNormal / length, settings);
    if (const PieceHook& hook = GlobalPieceHook())
        for (Entity* piece : pieces)
            if (piece) hook(*piece);
    GetWorld().Destroy(&root);
    return pieces;
}

}  // namespace engine
