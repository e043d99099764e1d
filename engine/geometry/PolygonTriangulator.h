#pragma once
// Fills planar polygons with holes: ear clipping on a linked ring, holes joined to their outer
// loop by bridges (rightmost hole vertex to a visible outer vertex). Used for the cut faces of
// sliced meshes, where loops come from welded cut segments and may be degenerate: nothing here
// may loop forever or crash, whatever the input.
//
// The dominant orientation is that of the total signed area of all loops. Loops of that
// orientation are outer boundaries; loops of the other are holes, each given to the smallest
// outer loop containing it. Output triangles are wound in the dominant orientation.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class PolygonTriangulator {
public:
    struct Stats {
        int outerLoops = 0;
        int holes = 0;
        int skippedLoops = 0;  // fewer than 3 points, or no area
        int orphanHoles = 0;   // inside no outer loop, left out
        int forcedEars = 0;    // ears clipped without a clean test (degenerate rings)
    };

    // `loopStarts` holds the first point of every loop plus one past the last point, so loop k is
    // points[loopStarts[k] .. loopStarts[k+1]). Appends triangles (three point indices each) to
    // `triangles`. Scratch memory is kept between calls; an instance is not thread-safe.
    Stats Triangulate(const std::vector<glm::dvec2>& points, const std::vector<std::uint32_t>& loopStarts,
                      std::vector<std::uint32_t>& triangles);

private:
    struct RingNode {
        glm::dvec2 p;
        std::uint32_t point;
        std::int32_t prev, next;
        bool reflex;  // not strictly convex: may lie inside a candidate ear
        bool removed;
        bool indexed;  // in the reflex grid or the late list
    };

    std::int32_t AddLoop(const std::vector<glm::dvec2>& points, std::uint32_t begin, std::uint32_t end);
    bool BridgeHole(std::int32_t outer, std::int32_t hole);
    std::int32_t FindBridge(std::int32_t outer, std::int32_t holeNode) const;
    bool LocallyInside(std::int32_t a, glm::dvec2 b) const;
    double Corner(std::int32_t i) const;
    bool IsEar(std::int32_t i) const;
    void ClipRing(std::int32_t start, int count, std::vector<std::uint32_t>& triangles, Stats& stats);
    void UpdateReflex(std::int32_t i);
    void CellRange(glm::dvec2 lo, glm::dvec2 hi, int& x0, int& y0, int& x1, int& y1) const;

    std::vector<RingNode> nodes;
    // Reflex corners of the ring being clipped, bucketed by position (grid cells in CSR form).
    std::vector<std::int32_t> gridStart, gridItems, gridFill, lateReflex;
    glm::dvec2 gridOrigin{0.0};
    double gridScale = 0.0;
    int gridSize = 1;
    std::vector<double> loopArea;
    std::vector<int> loopOwner;
    std::vector<std::int32_t> holeOrder;
    bool mirrored = false;
    double earMargin = 0.0;  // twice the area, in squared ring units
};

}  // namespace engine
