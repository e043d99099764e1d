#include "engine/geometry/PolygonTriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Twice the signed area of (a, b, c): positive when counter-clockwise.
inline double Area(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Inclusive test that works for either winding and for collapsed triangles.
inline bool InTriangle(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c, glm::dvec2 p) {
    double d1 = Area(a, b, p), d2 = Area(b, c, p), d3 = Area(c, a, p);
    bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

bool InLoop(const std::vector<glm::dvec2>& points, std::uint32_t begin, std::uint32_t end, glm::dvec2 p) {
    bool inside = false;
    for (std::uint32_t i = begin, j = end - 1; i < end; j = i++) {
        glm::dvec2 a = points[i], b = points[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

struct LoopBox {
    glm::dvec2 lo, hi;
};

}  // namespace

double PolygonTriangulator::Corner(std::int32_t i) const {
    const RingNode& n = nodes[i];
    return Area(nodes[n.prev].p, n.p, nodes[n.next].p);
}

std::int32_t PolygonTriangulator::AddLoop(const std::vector<glm::dvec2>& points, std::uint32_t begin,
                                          std::uint32_t end) {
    const auto first = static_cast<std::int32_t>(nodes.size());
    const auto count = static_cast<std::int32_t>(end - begin);
    for (std::int32_t k = 0; k < count; ++k) {
        glm::dvec2 p = points[begin + k];
        if (mirrored) p.x = -p.x;
        nodes.push_back({p, begin + static_cast<std::uint32_t>(k), first + (k + count - 1) % count,
                         first + (k + 1) % count, false, false, false});
    }
    return first;
}

bool PolygonTriangulator::LocallyInside(std::int32_t a, glm::dvec2 b) const {
    const RingNode& n = nodes[a];
    glm::dvec2 prev = nodes[n.prev].p, next = nodes[n.next].p;
    if (Area(prev, n.p, next) >= 0) return Area(n.p, next, b) >= 0 && Area(n.p, b, prev) >= 0;
    return Area(n.p, next, b) >= 0 || Area(n.p, b, prev) >= 0;
}

// Cast a ray from the hole's rightmost vertex M towards +x; the nearest outer edge crossing it,
// met from the inside, has an endpoint P that M can see unless some vertex lies inside the
// triangle (M, hit point, P); then the one of those making the smallest angle with the ray is
// visible instead. Among coincident vertices (earlier bridges) only one has M inside its corner.
std::int32_t PolygonTriangulator::FindBridge(std::int32_t outer, std::int32_t holeNode) const {
    const glm::dvec2 m = nodes[holeNode].p;
    double hitX = std::numeric_limits<double>::infinity();
    std::int32_t candidate = -1;
    std::int32_t a = outer;
    do {
        std::int32_t b = nodes[a].next;
        glm::dvec2 pa = nodes[a].p, pb = nodes[b].p;
        // Edges of a counter-clockwise ring to the right of an inside point run upwards.
        if (pa.y <= m.y && m.y <= pb.y && pa.y < pb.y) {
            double x = pa.x + (m.y - pa.y) * (pb.x - pa.x) / (pb.y - pa.y);
            if (x >= m.x && x < hitX) {
                hitX = x;
                if (x == pa.x && m.y == pa.y)
                    candidate = a;
                else if (x == pb.x && m.y == pb.y)
                    candidate = b;
                else
                    candidate = pa.x > pb.x ? a : b;
            }
        }
        a = b;
    } while (a != outer);
    if (candidate < 0) return -1;
    if (hitX == m.x) return candidate;  // the hole touches that edge

    const glm::dvec2 hit(hitX, m.y);
    const glm::dvec2 pc = nodes[candidate].p;
    std::int32_t best = candidate;
    double bestTan = std::numeric_limits<double>::infinity();
    std::int32_t n = candidate;
    do {
        glm::dvec2 p = nodes[n].p;
        if (m.x <= p.x && p.x <= pc.x && InTriangle(m, hit, pc, p)) {
            double tan =
                p.x > m.x ? std::abs(m.y - p.y) / (p.x - m.x) : std::numeric_limits<double>::infinity();
            if (LocallyInside(n, m) && (tan < bestTan || (tan == bestTan && p.x > nodes[best].p.x))) {
                best = n;
                bestTan = tan;
            }
        }
        n = nodes[n].next;
    } while (n != candidate);
    return best;
}

bool PolygonTriangulator::BridgeHole(std::int32_t outer, std::int32_t hole) {
    std::int32_t a = FindBridge(outer, hole);
    if (a < 0) return false;
    // Ring becomes ... a -> hole -> (around the hole) -> hole' -> a' -> (rest of the outer) ...
    const std::int32_t b = hole;
    const RingNode copyA = nodes[a], copyB = nodes[b];
    const auto a2 = static_cast<std::int32_t>(nodes.size());
    nodes.push_back(copyA);
    const auto b2 = static_cast<std::int32_t>(nodes.size());
    nodes.push_back(copyB);
    const std::int32_t an = nodes[a].next, bp = nodes[b].prev;
    nodes[a].next = b;
    nodes[b].prev = a;
    nodes[a2].next = an;
    nodes[an].prev = a2;
    nodes[b2].next = a2;
    nodes[a2].prev = b2;
    nodes[bp].next = b2;
    nodes[b2].prev = bp;
    return true;
}

void PolygonTriangulator::UpdateReflex(std::int32_t i) {
    RingNode& n = nodes[i];
    n.reflex = Corner(i) <= 0;
    if (n.reflex && !n.indexed) {
        // Rare (only rings that touch or cross themselves turn convex corners reflex): kept in a
        // short list that every ear test reads whole.
        lateReflex.push_back(i);
        n.indexed = true;
    }
}

void PolygonTriangulator::CellRange(glm::dvec2 lo, glm::dvec2 hi, int& x0, int& y0, int& x1, int& y1) const {
    auto cell = [&](double v, double origin) {
        double c = (v - origin) * gridScale;
        return c <= 0.0 ? 0 : (c >= gridSize - 1 ? gridSize - 1 : static_cast<int>(c));
    };
    x0 = cell(lo.x, gridOrigin.x);
    y0 = cell(lo.y, gridOrigin.y);
    x1 = cell(hi.x, gridOrigin.x);
    y1 = cell(hi.y, gridOrigin.y);
}

bool PolygonTriangulator::IsEar(std::int32_t i) const {
    const RingNode& n = nodes[i];
    const glm::dvec2 a = nodes[n.prev].p, b = n.p, c = nodes[n.next].p;
    if (Area(a, b, c) <= 0) return false;
    const glm::dvec2 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
    auto blocks = [&](std::int32_t r) {
        const RingNode& q = nodes[r];
        if (!q.reflex || q.removed || r == n.prev || r == i || r == n.next) return false;
        const glm::dvec2 p = q.p;
        if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y) return false;
        if (p == a || p == b || p == c) return false;  // bridge duplicates
        // A vertex on the ear's boundary blocks it too: clipping there would leave a zero-width
        // spike that later ears cut the wrong way. Rounding decides "on", hence the margin.
        return Area(a, b, p) >= -earMargin && Area(b, c, p) >= -earMargin && Area(c, a, p) >= -earMargin;
    };
    int x0, y0, x1, y1;
    CellRange(lo, hi, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const int cell = y * gridSize + x;
            for (std::int32_t k = gridStart[cell]; k < gridStart[cell + 1]; ++k)
                if (blocks(gridItems[k])) return false;
        }
    for (std::int32_t r : lateReflex)
        if (blocks(r)) return false;
    return true;
}

void PolygonTriangulator::ClipRing(std::int32_t start, int count, std::vector<std::uint32_t>& triangles,
                                   Stats& stats) {
    if (count < 3) return;
    lateReflex.clear();
    glm::dvec2 lo(std::numeric_limits<double>::max()), hi(std::numeric_limits<double>::lowest());
    int reflexCount = 0;
    std::int32_t i = start;
    do {
        RingNode& n = nodes[i];
        n.reflex = Corner(i) <= 0;
        n.indexed = n.reflex;
        reflexCount += n.reflex;
        lo = glm::min(lo, n.p);
        hi = glm::max(hi, n.p);
        i = n.next;
    } while (i != start);
    const double extent = std::max(hi.x - lo.x, hi.y - lo.y);
    earMargin = 1e-12 * extent * extent;

    // Reflex corners are the only ones that can lie inside an ear; bucket them in a grid of about
    // one per cell so an ear test reads only the cells under its bounding box.
    gridSize = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(reflexCount))), 1, 256);
    gridOrigin = lo;
    gridScale = extent > 0.0 ? gridSize / extent : 0.0;
    gridStart.assign(static_cast<std::size_t>(gridSize) * gridSize + 1, 0);
    auto cellOf = [&](glm::dvec2 p) {
        int x0, y0, x1, y1;
        CellRange(p, p, x0, y0, x1, y1);
        return y0 * gridSize + x0;
    };
    i = start;
    do {
        if (nodes[i].reflex) ++gridStart[cellOf(nodes[i].p) + 1];
        i = nodes[i].next;
    } while (i != start);
    for (std::size_t c = 1; c < gridStart.size(); ++c) gridStart[c] += gridStart[c - 1];
    gridItems.resize(reflexCount);
    gridFill.assign(gridStart.begin(), gridStart.end() - 1);
    i = start;
    do {
        if (nodes[i].reflex) gridItems[gridFill[cellOf(nodes[i].p)]++] = i;
        i = nodes[i].next;
    } while (i != start);

    auto clip = [&](std::int32_t e) {
        RingNode& n = nodes[e];
        triangles.insert(triangles.end(), {nodes[n.prev].point, n.point, nodes[n.next].point});
        nodes[n.prev].next = n.next;
        nodes[n.next].prev = n.prev;
        n.removed = true;
        n.reflex = false;
        UpdateReflex(n.prev);
        UpdateReflex(n.next);
        return n.next;
    };

    std::int32_t cur = start;
    int remaining = count, misses = 0;
    while (remaining > 3) {
        if (IsEar(cur)) {
            cur = clip(cur);
            --remaining;
            misses = 0;
        } else if (++misses < remaining) {
            cur = nodes[cur].next;
        } else {
            // No clean ear (collinear runs, self-touching or crossing loops): clip the most convex
            // corner anyway so the ring always shrinks.
            std::int32_t best = cur;
            double bestArea = -std::numeric_limits<double>::infinity();
            std::int32_t j = cur;
            do {
                double area = Corner(j);
                if (area > bestArea) bestArea = area, best = j;
                j = nodes[j].next;
            } while (j != cur);
            cur = clip(best);
            --remaining;
            misses = 0;
            ++stats.forcedEars;
        }
        if (lateReflex.size() > 64) {
            std::erase_if(lateReflex, [&](std::int32_t r) {
                bool dead = !nodes[r].reflex || nodes[r].removed;
                if (dead) nodes[r].indexed = false;
                return dead;
            });
        }
    }
    const RingNode& last = nodes[cur];
    triangles.insert(triangles.end(), {nodes[last.prev].point, last.point, nodes[last.next].point});
}

PolygonTriangulator::Stats PolygonTriangulator::Triangulate(const std::vector<glm::dvec2>& points,
                                                            const std::vector<std::uint32_t>& loopStarts,
                                                            std::vector<std::uint32_t>& triangles) {
    Stats stats;
    if (loopStarts.size() < 2) return stats;
    const std::size_t loops = loopStarts.size() - 1;

    loopArea.assign(loops, 0.0);
    std::vector<LoopBox> boxes(loops);
    glm::dvec2 lo(std::numeric_limits<double>::max()), hi(std::numeric_limits<double>::lowest());
    double total = 0.0;
    for (std::size_t k = 0; k < loops; ++k) {
        std::uint32_t b = loopStarts[k], e = loopStarts[k + 1];
        if (b > e || e > points.size()) {
            loopArea[k] = std::numeric_limits<double>::quiet_NaN();
            continue;
        }
        double area = 0.0;
        LoopBox box{glm::dvec2(std::numeric_limits<double>::max()),
                    glm::dvec2(std::numeric_limits<double>::lowest())};
        for (std::uint32_t i = b, j = e - 1; i < e; j = i++) {
            area += points[j].x * points[i].y - points[i].x * points[j].y;
            box.lo = glm::min(box.lo, points[i]);
            box.hi = glm::max(box.hi, points[i]);
        }
        boxes[k] = box;
        loopArea[k] = area * 0.5;
        if (std::isfinite(area)) total += area * 0.5;
        if (e > b) lo = glm::min(lo, box.lo), hi = glm::max(hi, box.hi);
    }
    mirrored = total < 0.0;
    const double sign = mirrored ? -1.0 : 1.0;
    const glm::dvec2 span = hi - lo;
    // Loops thinner than this are cut noise (edges touching the plane, slivers), not faces.
    const double minArea = 1e-12 * std::max(glm::dot(span, span), 0.0);

    enum : int { kSkipped = -3, kOrphan = -2, kOuter = -1 };
    loopOwner.assign(loops, kSkipped);
    for (std::size_t k = 0; k < loops; ++k) {
        double area = loopArea[k] * sign;
        if (loopStarts[k + 1] - loopStarts[k] < 3 || !std::isfinite(area) || std::abs(area) <= minArea) {
            ++stats.skippedLoops;
            continue;
        }
        if (area > 0) {
            loopOwner[k] = kOuter;
            ++stats.outerLoops;
        }
    }
    for (std::size_t h = 0; h < loops; ++h) {
        if (loopOwner[h] != kSkipped || loopArea[h] * sign >= 0 || !std::isfinite(loopArea[h]) ||
            std::abs(loopArea[h]) <= minArea || loopStarts[h + 1] - loopStarts[h] < 3)
            continue;
        // The middle of an edge stays clear of loops that merely touch the hole at a vertex.
        glm::dvec2 probe = (points[loopStarts[h]] + points[loopStarts[h] + 1]) * 0.5;
        int owner = kOrphan;
        double ownerArea = std::numeric_limits<double>::infinity();
        for (std::size_t o = 0; o < loops; ++o) {
            if (loopOwner[o] != kOuter) continue;
            const LoopBox& box = boxes[o];
            if (probe.x < box.lo.x || probe.x > box.hi.x || probe.y < box.lo.y || probe.y > box.hi.y)
                continue;
            double area = loopArea[o] * sign;
            if (area < ownerArea && InLoop(points, loopStarts[o], loopStarts[o + 1], probe)) {
                owner = static_cast<int>(o);
                ownerArea = area;
            }
        }
        loopOwner[h] = owner;
        if (owner == kOrphan)
            ++stats.orphanHoles;
        else
            ++stats.holes;
    }

    for (std::size_t o = 0; o < loops; ++o) {
        if (loopOwner[o] != kOuter) continue;
        nodes.clear();
        const std::int32_t ring = AddLoop(points, loopStarts[o], loopStarts[o + 1]);
        holeOrder.clear();
        for (std::size_t h = 0; h < loops; ++h) {
            if (loopOwner[h] != static_cast<int>(o)) continue;
            std::int32_t first = AddLoop(points, loopStarts[h], loopStarts[h + 1]);
            std::int32_t rightmost = first;
            for (std::int32_t i = first; i < static_cast<std::int32_t>(nodes.size()); ++i)
                if (nodes[i].p.x > nodes[rightmost].p.x) rightmost = i;
            holeOrder.push_back(rightmost);
        }
        // Right to left, so a later bridge never has to cross an earlier hole.
        std::sort(holeOrder.begin(), holeOrder.end(),
                  [&](std::int32_t a, std::int32_t b) { return nodes[a].p.x > nodes[b].p.x; });
        for (std::int32_t hole : holeOrder)
            if (!BridgeHole(ring, hole)) {
                --stats.holes;
                ++stats.orphanHoles;
            }
        int count = 0;
        std::int32_t i = ring;
        do {
            ++count;
            i = nodes[i].next;
        } while (i != ring);
        ClipRing(ring, count, triangles, stats);
    }
    return stats;
}

}  // namespace engine
