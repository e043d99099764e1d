/*
 * Stores the points and look of a line and hands the points out in world space. The setters change
 * the stored list directly, and WorldPositions converts it anew on each call, so a moved entity
 * needs no update here.
 */
#include "engine/effects/LineRenderer.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"

namespace engine {

STILLCUT_REGISTER_COMPONENT(LineRenderer);

// These names are the keys that templates set under "fields" and that the dump writes.
void LineRenderer::Fields(FieldVisitor& v) {
    Component::Fields(v);
    v("positions", positions);
    v("useWorldSpace", useWorldSpace);
    v("loop", loop);
    v("startWidth", startWidth);
    v("endWidth", endWidth);
    v("startColor", startColor);
    v("endColor", endColor);
    v("material", material);
}

void LineRenderer::SetPositionCount(int count) {
    if (count < 0) {
        Log::Error("LineRenderer " + GetEntity()->Path() + ": position count " + std::to_string(count) +
                   " is negative; it stays " + std::to_string(positions.size()));
        return;
    }
    positions.resize(static_cast<size_t>(count), vec3(0));
}

void LineRenderer::SetPosition(int index, const vec3& position) {
    if (index < 0 || index >= PositionCount()) {
        Log::Error("LineRenderer " + GetEntity()->Path() + ": position index " + std::to_string(index) +
                   " is outside 0.." + std::to_string(PositionCount() - 1));
        return;
    }
    positions[static_cast<size_t>(index)] = position;
}

// Unlike SetPosition, a bad index gives the zero vector without an error line.
vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return vec3(0);
    return positions[static_cast<size_t>(index)];
}

// Replaces the contents of `out`, whose memory a caller can reuse. `loop` adds no closing point
// here.
void LineRenderer::WorldPositions(std::vector<vec3>& out) const {
    out.clear();
    out.reserve(positions.size());
    const Transform& t = GetTransform();
    for (const vec3& p : positions) out.push_back(useWorldSpace ? p : t.TransformPoint(p));
}

}  // namespace engine
