#pragma once
// A line drawn through a list of points as a camera-facing ribbon, its width and colour running
// from the first point to the last. Points are in world space, or in the entity's space when
// `useWorldSpace` is off. The renderer draws it while the component is enabled and active.

#include <vector>

#include "engine/core/Component.h"
#include "engine/geometry/GeometryAssets.h"

namespace engine {

class LineRenderer : public Component {
    STILLCUT_COMPONENT(LineRenderer)
public:
    std::vector<vec3> positions;
    bool useWorldSpace = true;
    bool loop = false;  // closes the line back to its first point
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};
    Asset<Material> material;  // optional; its colour multiplies the line's

    void Fields(FieldVisitor& v) override;

    int PositionCount() const { return static_cast<int>(positions.size()); }
    // New points start at the origin; a negative count is refused.
    void SetPositionCount(int count);
    // Out-of-range indices are reported and ignored.
    void SetPosition(int index, const vec3& position);
    vec3 GetPosition(int index) const;
    void SetPositions(std::vector<vec3> points) { positions = std::move(points); }
    void SetWidth(float width) { startWidth = endWidth = width; }
    void SetColor(const Color& color) { startColor = endColor = color; }

    // The points in world space, for the renderer.
    void WorldPositions(std::vector<vec3>& out) const;
};

}  // namespace engine
