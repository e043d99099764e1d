#include "engine/geometry/MeshSlicer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/geometry/PolygonTriangulator.h"

namespace engine {

namespace {

constexpr std::int8_t kBelow = -1, kOn = 0, kAbove = 1, kInvalid = 2;
constexpr int kLowerCap = 0, kUpperCap = 1;

// Open-addressing map from 64-bit keys, cleared in time proportional to what was inserted so a
// large table from one big cut costs nothing on the next small one.
template <class V>
class FlatMap {
public:
    void Reset(std::size_t expected) {
        std::size_t capacity = 64;
        while (capacity < expected * 2) capacity <<= 1;
        if (keys.size() < capacity) {
            keys.assign(capacity, kEmpty);
            values.resize(capacity);
        } else {
            for (std::size_t slot : used) keys[slot] = kEmpty;
        }
        used.clear();
    }
    V* Find(std::uint64_t key) {
        const std::size_t mask = keys.size() - 1;
        for (std::size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
            if (keys[slot] == key) return &values[slot];
            if (keys[slot] == kEmpty) return nullptr;
        }
    }
    // The key must not be present, and must not be ~0 (the empty slot's mark).
    V& Insert(std::uint64_t key, const V& value) {
        if ((used.size() + 1) * 2 > keys.size()) Grow();
        const std::size_t mask = keys.size() - 1;
        std::size_t slot = Hash(key) & mask;
        while (keys[slot] != kEmpty) slot = (slot + 1) & mask;
        keys[slot] = key;
        values[slot] = value;
        used.push_back(slot);
        return values[slot];
    }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    static std::size_t Hash(std::uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        k *= 0xc4ceb9fe1a85ec53ULL;
        k ^= k >> 33;
        return static_cast<std::size_t>(k);
    }
    void Grow() {
        std::vector<std::uint64_t> oldKeys(keys.size() * 2, kEmpty);
        std::vector<V> oldValues(keys.size() * 2);
        oldKeys.swap(keys);
        oldValues.swap(values);
        std::vector<std::size_t> oldUsed;
        oldUsed.swap(used);
        const std::size_t mask = keys.size() - 1;
        for (std::size_t s : oldUsed) {
            std::size_t slot = Hash(oldKeys[s]) & mask;
            while (keys[slot] != kEmpty) slot = (slot + 1) & mask;
            keys[slot] = oldKeys[s];
            values[slot] = oldValues[s];
            used.push_back(slot);
        }
    }
    std::vector<std::uint64_t> keys;
    std::vector<V> values;
    std::vector<std::size_t> used;
};

// A point of the cut, shared by every segment end welded to it.
struct Node {
    glm::vec3 position;
    glm::dvec2 plane;  // coordinates in the cut plane
    std::int32_t nextInCell;
};

struct EdgeHit {
    std::uint32_t upper, lower, node;
};

struct Segment {
    std::uint32_t from, to;
};

struct Scratch {
    std::vector<float> distance;
    std::vector<std::int8_t> side;
    std::vector<std::int32_t> upperMap, lowerMap, vertexNode;
    std::vector<std::uint8_t> use;  // bit 0: the upper piece uses the vertex, bit 1: the lower
    std::vector<std::size_t> upperTriangles, lowerTriangles;
    std::vector<std::int8_t> triangleMask;  // per source triangle, from the counting pass
    FlatMap<EdgeHit> edges;
    FlatMap<std::int32_t> cells;
    std::vector<Node> nodes;
    std::vector<Segment> segments[2];
    // Chaining
    std::vector<std::uint32_t> outStart, outOrder;
    std::vector<std::uint8_t> segmentUsed;
    std::vector<std::int32_t> pathPos, balance;
    std::vector<std::uint32_t> path;
    std::vector<std::uint32_t> loopNodes, loopStarts;
    std::vector<glm::dvec2> loopPoints;
    std::vector<std::uint32_t> capTriangles;
    std::vector<std::int32_t> capVertex;
    PolygonTriangulator triangulator;
};

Scratch& ThreadScratch() {
    thread_local Scratch scratch;
    return scratch;
}

// One output piece under construction.
struct Piece {
    Mesh& mesh;
    const std::vector<std::int32_t>& map;  // source vertex -> piece vertex, -1 when unused
    bool hasNormals, hasUv;

    std::uint32_t Source(std::uint32_t i) const { return static_cast<std::uint32_t>(map[i]); }
    std::uint32_t Add(glm::vec3 p, glm::vec3 n, glm::vec2 t) {
        auto index = static_cast<std::uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back(p);
        mesh.normals.push_back(n);
        mesh.uv.push_back(t);
        return index;
    }
};

class Cutter {
public:
    Cutter(Scratch& scratch, const Mesh& mesh, glm::dvec3 planeOrigin, glm::dvec3 planeNormal,
           double weldTolerance)
        : s(scratch), source(mesh), origin(planeOrigin), normal(planeNormal), tolerance(weldTolerance) {
        // u x v = normal, so counter-clockwise in (u, v) is counter-clockwise seen from +normal.
        glm::dvec3 helper = std::abs(normal.x) < 0.9 ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
        u = glm::normalize(glm::cross(helper, normal));
        v = glm::cross(normal, u);
    }

    std::uint32_t Weld(glm::vec3 p) {
        glm::dvec3 d = glm::dvec3(p) - origin;
        glm::dvec2 q(glm::dot(d, u), glm::dot(d, v));
        const double limit = 1e15;  // coordinates are bounded by the mesh scale; guard the casts anyway
        auto cell = [&](double c) {
            const double scaled = c / tolerance;
            return std::isnan(scaled) ? std::int64_t{0}
                                      : static_cast<std::int64_t>(std::floor(std::clamp(scaled, -limit, limit)));
        };
        const std::int64_t cx = cell(q.x), cy = cell(q.y);
        // Points within the tolerance may fall either side of a cell border: look at the neighbours.
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                if (std::int32_t* head = s.cells.Find(CellKey(cx + dx, cy + dy)))
                    for (std::int32_t n = *head; n >= 0; n = s.nodes[n].nextInCell) {
                        glm::dvec2 e = glm::abs(s.nodes[n].plane - q);
                        if (e.x <= tolerance && e.y <= tolerance) return static_cast<std::uint32_t>(n);
                    }
        const auto id = static_cast<std::int32_t>(s.nodes.size());
        const std::uint64_t key = CellKey(cx, cy);
        std::int32_t next = -1;
        if (std::int32_t* head = s.cells.Find(key)) {
            next = *head;
            *head = id;
        } else {
            s.cells.Insert(key, id);
        }
        s.nodes.push_back({p, q, next});
        return static_cast<std::uint32_t>(id);
    }

    std::uint32_t VertexNode(std::uint32_t i) {
        std::int32_t& n = s.vertexNode[i];
        if (n < 0) n = static_cast<std::int32_t>(Weld(source.vertices[i]));
        return static_cast<std::uint32_t>(n);
    }

    // The point where edge (i, j) crosses the plane, in both pieces, made once per edge.
    const EdgeHit& Hit(std::uint32_t i, std::uint32_t j, Piece& upper, Piece& lower) {
        const std::uint64_t key = (std::uint64_t{std::min(i, j)} << 32) | std::max(i, j);
        if (const EdgeHit* hit = s.edges.Find(key)) return *hit;
        // Interpolate in an order fixed by position, so the same edge stored twice (hard edges,
        // uv seams) gives the same bits and welds with no tolerance at all.
        const glm::vec3 pi = source.vertices[i], pj = source.vertices[j];
        if (pj.x < pi.x ||
            (pj.x == pi.x && (pj.y < pi.y || (pj.y == pi.y && (pj.z < pi.z || (pj.z == pi.z && j < i))))))
            std::swap(i, j);
        const float di = s.distance[i], dj = s.distance[j];
        const float t = di / (di - dj);
        // In double: the difference of two far-apart floats can overflow a float, and the point,
        // between the two, always fits.
        const glm::vec3 p(glm::dvec3(source.vertices[i]) +
                          (glm::dvec3(source.vertices[j]) - glm::dvec3(source.vertices[i])) * static_cast<double>(t));
        glm::vec3 n(0.0f);
        if (upper.hasNormals) {
            n = source.normals[i] + (source.normals[j] - source.normals[i]) * t;
            float len = glm::length(n);
            n = len > 0.0f ? n / len : source.normals[i];
        }
        glm::vec2 tex(0.0f);
        if (upper.hasUv) tex = source.uv[i] + (source.uv[j] - source.uv[i]) * t;
        EdgeHit hit{upper.Add(p, n, tex), lower.Add(p, n, tex), Weld(p)};
        return s.edges.Insert(key, hit);
    }

    void AddSegment(int cap, std::uint32_t from, std::uint32_t to) {
        if (from != to) s.segments[cap].push_back({from, to});
    }

    glm::dvec2 CapCoordinates(int cap, std::uint32_t node) const {
        glm::dvec2 q = s.nodes[node].plane;
        // Seen from -normal the axes swap, which keeps counter-clockwise meaning "facing out".
        return cap == kLowerCap ? q : glm::dvec2(q.y, q.x);
    }

    // Chains the cap's directed segments into closed loops. A walk that comes back to a node
    // already on its path closes a loop there, so touching loops come out as separate simple
    // ones; walks that stop short are open chains. Returns the number of open chains.
    int ChainLoops(int cap) {
        const std::vector<Segment>& seg = s.segments[cap];
        const std::size_t nodeCount = s.nodes.size();
        s.outStart.assign(nodeCount + 1, 0);
        for (const Segment& e : seg) ++s.outStart[e.from + 1];
        for (std::size_t k = 0; k < nodeCount; ++k) s.outStart[k + 1] += s.outStart[k];
        s.outOrder.resize(seg.size());
        {
            s.path.assign(s.outStart.begin(), s.outStart.end() - 1);  // fill cursors
            for (std::uint32_t e = 0; e < seg.size(); ++e) s.outOrder[s.path[seg[e].from]++] = e;
        }
        s.segmentUsed.assign(seg.size(), 0);
        // A segment and its reverse (a fold or an edge merely touching the plane) cancel out.
        for (std::uint32_t e = 0; e < seg.size(); ++e) {
            if (s.segmentUsed[e]) continue;
            for (std::uint32_t k = s.outStart[seg[e].to]; k < s.outStart[seg[e].to + 1]; ++k) {
                std::uint32_t r = s.outOrder[k];
                if (!s.segmentUsed[r] && seg[r].to == seg[e].from) {
                    s.segmentUsed[e] = s.segmentUsed[r] = 1;
                    break;
                }
            }
        }
        auto nextUnused = [&](std::uint32_t node) -> std::int64_t {
            for (std::uint32_t k = s.outStart[node]; k < s.outStart[node + 1]; ++k)
                if (!s.segmentUsed[s.outOrder[k]]) return s.outOrder[k];
            return -1;
        };

        // Walks start where chains start (more segments leave than arrive), so an open chain is
        // walked whole, once, before the closed loops.
        s.balance.assign(nodeCount, 0);
        for (std::uint32_t e = 0; e < seg.size(); ++e)
            if (!s.segmentUsed[e]) ++s.balance[seg[e].from], --s.balance[seg[e].to];
        s.loopNodes.clear();
        s.loopStarts.clear();
        s.pathPos.assign(nodeCount, -1);
        int open = 0;
        for (std::uint32_t pass = 0, count = static_cast<std::uint32_t>(seg.size()); pass < 2 * count;
             ++pass) {
            const std::uint32_t first = pass % count;
            if (s.segmentUsed[first] || (pass < count && s.balance[seg[first].from] <= 0)) continue;
            s.path.clear();
            std::uint32_t node = seg[first].from;
            s.pathPos[node] = 0;
            s.path.push_back(node);
            for (std::int64_t e = first; e >= 0; e = nextUnused(node)) {
                s.segmentUsed[e] = 1;
                node = seg[e].to;
                std::int32_t at = s.pathPos[node];
                if (at < 0) {
                    s.pathPos[node] = static_cast<std::int32_t>(s.path.size());
                    s.path.push_back(node);
                    continue;
                }
                // Closed: path[at..] is a loop; keep walking from `node` in case more leave it.
                s.loopStarts.push_back(static_cast<std::uint32_t>(s.loopNodes.size()));
                s.loopNodes.insert(s.loopNodes.end(), s.path.begin() + at, s.path.end());
                for (std::size_t k = at + 1; k < s.path.size(); ++k) s.pathPos[s.path[k]] = -1;
                s.path.resize(at + 1);
            }
            if (s.path.size() > 1) ++open;
            for (std::uint32_t n : s.path) s.pathPos[n] = -1;
        }
        s.loopStarts.push_back(static_cast<std::uint32_t>(s.loopNodes.size()));
        return open;
    }

    // Chains and fills the cut face of one piece; returns the number of loops used (outer
    // boundaries and holes). The triangulation stays in scratch for MirrorCap.
    int BuildCap(int cap, Piece& piece, glm::vec3 capNormal, glm::dvec2 uvMin, double uvScale,
                 int& openChains) {
        openChains += ChainLoops(cap);
        s.loopPoints.resize(s.loopNodes.size());
        for (std::size_t k = 0; k < s.loopNodes.size(); ++k)
            s.loopPoints[k] = CapCoordinates(cap, s.loopNodes[k]);
        s.capTriangles.clear();
        PolygonTriangulator::Stats stats =
            s.triangulator.Triangulate(s.loopPoints, s.loopStarts, s.capTriangles);
        EmitCap(cap, piece, capNormal, uvMin, uvScale, false);
        return stats.outerLoops + stats.holes;
    }

    // When every cut segment came from a split triangle, the two faces have the same loops run
    // the opposite way: the other face is the last triangulation with its triangles turned over.
    void MirrorCap(int cap, Piece& piece, glm::vec3 capNormal, glm::dvec2 uvMin, double uvScale) {
        EmitCap(cap, piece, capNormal, uvMin, uvScale, true);
    }

    // Segments added from a triangle lying wholly on one side (an edge in the plane) have no
    // mirror on the other face.
    bool FacesMirror() const { return !oneSidedSegments; }
    void AddOneSidedSegment(int cap, std::uint32_t from, std::uint32_t to) {
        oneSidedSegments = true;
        AddSegment(cap, from, to);
    }

    Scratch& s;
    const Mesh& source;
    glm::dvec3 origin, normal, u, v;
    double tolerance;
    bool oneSidedSegments = false;

private:
    void EmitCap(int cap, Piece& piece, glm::vec3 capNormal, glm::dvec2 uvMin, double uvScale,
                 bool turnOver) {
        s.capVertex.assign(s.nodes.size(), -1);
        std::vector<std::uint32_t>& out = piece.mesh.subMeshes.back().indices;
        out.resize(s.capTriangles.size());
        const glm::dvec2 origin2 = cap == kLowerCap ? uvMin : glm::dvec2(uvMin.y, uvMin.x);
        for (std::size_t k = 0; k < s.capTriangles.size(); ++k) {
            const std::uint32_t node = s.loopNodes[s.capTriangles[k]];
            std::int32_t& vertex = s.capVertex[node];
            if (vertex < 0) {
                glm::dvec2 q = (CapCoordinates(cap, node) - origin2) * uvScale;
                vertex =
                    static_cast<std::int32_t>(piece.Add(s.nodes[node].position, capNormal, glm::vec2(q)));
            }
            // Turning a triangle over swaps its last two corners.
            const std::size_t slot = turnOver && k % 3 != 0 ? k + (k % 3 == 1 ? 1 : -1) : k;
            out[slot] = static_cast<std::uint32_t>(vertex);
        }
    }

    // The top bit is dropped so no cell gets the map's empty key (cell (-1, -1) would): cells
    // sharing a key only share a chain, and welding still compares the points themselves.
    static std::uint64_t CellKey(std::int64_t x, std::int64_t y) {
        return ((static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
                static_cast<std::uint32_t>(y)) &
               ~(std::uint64_t{1} << 63);
    }
};

constexpr int kHasBelow = 1, kHasOn = 2, kHasAbove = 4;

// ---- the passes of a cut, in order

// Signed distances and sides of every vertex; the mesh's scale (for the tolerances) goes to
// `scale`. False when the plane does not cross the mesh.
bool ClassifyVertices(Scratch& s, const Mesh& mesh, glm::vec3 planePoint, glm::vec3 n, float& scale) {
    const std::size_t vertexCount = mesh.vertices.size();
    s.distance.resize(vertexCount);
    s.side.resize(vertexCount);
    scale = 0.0f;
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (std::size_t i = 0; i < vertexCount; ++i) {
        const glm::vec3 p = mesh.vertices[i];
        const float d = glm::dot(p - planePoint, n);
        s.distance[i] = d;
        if (!std::isfinite(d)) {
            s.side[i] = kInvalid;
            continue;
        }
        s.side[i] = kOn;
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    if (lo.x <= hi.x) {
        glm::vec3 size = hi - lo;
        glm::vec3 far = glm::max(glm::abs(lo), glm::abs(hi));
        scale = std::max({size.x, size.y, size.z, far.x, far.y, far.z});
    }
    if (!std::isfinite(scale) || scale <= 0.0f) scale = 1.0f;
    // Float positions carry about 1e-7 of the scale in error; a vertex that close is in the plane.
    const float epsilon = 1e-6f * scale;
    bool anyAbove = false, anyBelow = false;
    for (std::size_t i = 0; i < vertexCount; ++i) {
        if (s.side[i] == kInvalid) continue;
        const float d = s.distance[i];
        if (d > epsilon) {
            s.side[i] = kAbove;
            anyAbove = true;
        } else if (d < -epsilon) {
            s.side[i] = kBelow;
            anyBelow = true;
        }
    }
    return anyAbove && anyBelow;
}

// Counting pass: exact triangle counts per piece and sub-mesh, and which source vertices each
// piece uses, so the pieces are allocated once at their final size. Each triangle's side mask is
// kept for the cutting pass: -1 to skip (no area, or lying in the plane, where the cut faces
// cover it), -2 for bad data (logged). Returns the number of triangles the plane splits, or
// nothing when one piece would be empty.
std::optional<std::size_t> CountTriangles(Scratch& s, const Mesh& mesh) {
    const std::size_t vertexCount = mesh.vertices.size();
    const std::size_t subCount = mesh.subMeshes.size();
    auto classify = [&](const std::uint32_t* tri) {
        if (tri[0] >= vertexCount || tri[1] >= vertexCount || tri[2] >= vertexCount) return -2;
        const std::int8_t a = s.side[tri[0]], b = s.side[tri[1]], c = s.side[tri[2]];
        if (a == kInvalid || b == kInvalid || c == kInvalid) return -2;
        if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) return -1;
        const int mask = (1 << (a + 1)) | (1 << (b + 1)) | (1 << (c + 1));
        return mask == kHasOn ? -1 : mask;
    };
    s.use.assign(vertexCount, 0);
    std::size_t sourceTriangles = 0;
    for (const SubMesh& sub : mesh.subMeshes) sourceTriangles += sub.indices.size() / 3;
    s.triangleMask.resize(sourceTriangles);
    std::int8_t* maskOut = s.triangleMask.data();
    s.upperTriangles.assign(subCount, 0);
    s.lowerTriangles.assign(subCount, 0);
    std::size_t badTriangles = 0, splitTriangles = 0;
    std::string badSubMeshes;
    for (std::size_t k = 0; k < subCount; ++k) {
        const std::vector<std::uint32_t>& idx = mesh.subMeshes[k].indices;
        if (idx.size() % 3 != 0) badSubMeshes += (badSubMeshes.empty() ? "" : ", ") + std::to_string(k);
        std::size_t up = 0, down = 0;
        for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
            const int mask = classify(&idx[t]);
            *maskOut++ = static_cast<std::int8_t>(mask);
            if (mask < 0) {
                badTriangles += mask == -2;
                continue;
            }
            const std::uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
            if (!(mask & kHasBelow) || !(mask & kHasAbove)) {
                const std::uint8_t bit = (mask & kHasAbove) ? 1 : 2;
                s.use[a] |= bit;
                s.use[b] |= bit;
                s.use[c] |= bit;
                ++(bit == 1 ? up : down);
                continue;
            }
            ++splitTriangles;
            for (std::uint32_t i : {a, b, c})
                s.use[i] |= s.side[i] == kAbove ? 1 : (s.side[i] == kBelow ? 2 : 3);
            if (mask & kHasOn) {
                ++up, ++down;
            } else {
                const int above = (s.side[a] == kAbove) + (s.side[b] == kAbove) + (s.side[c] == kAbove);
                up += above == 1 ? 1 : 2;
                down += above == 1 ? 2 : 1;
            }
        }
        s.upperTriangles[k] = up;
        s.lowerTriangles[k] = down;
    }
    if (badTriangles > 0)
        Log::Error("mesh slicer: mesh '" + mesh.name + "' has " + std::to_string(badTriangles) +
                   " triangles with an index past its " + std::to_string(vertexCount) +
                   " vertices or a vertex that is not a finite number; they were left out");
    if (!badSubMeshes.empty())
        Log::Error("mesh slicer: mesh '" + mesh.name + "' sub-meshes " + badSubMeshes +
                   " have an index count that is not a multiple of 3; the extra indices were ignored");
    std::size_t upTotal = 0, downTotal = 0;
    for (std::size_t k = 0; k < subCount; ++k)
        upTotal += s.upperTriangles[k], downTotal += s.lowerTriangles[k];
    if (upTotal == 0 || downTotal == 0) return std::nullopt;
    return splitTriangles;
}

// The two pieces at their final size, holding the source vertices each uses, in source order;
// cut points (at most two per split triangle) and cut-face vertices (about one per split
// triangle) follow later.
void AllocatePieces(Scratch& s, const Mesh& mesh, SlicedHull& hull, bool hasNormals, bool hasUv,
                    std::size_t splitTriangles) {
    const std::size_t vertexCount = mesh.vertices.size();
    const std::size_t subCount = mesh.subMeshes.size();
    hull.upper = std::make_shared<Mesh>();
    hull.lower = std::make_shared<Mesh>();
    Mesh& up = *hull.upper;
    Mesh& down = *hull.lower;
    up.name = mesh.name + " (upper)";
    down.name = mesh.name + " (lower)";
    up.subMeshes.resize(subCount + 1);
    down.subMeshes.resize(subCount + 1);
    for (std::size_t k = 0; k < subCount; ++k) {
        up.subMeshes[k].indices.resize(3 * s.upperTriangles[k]);
        down.subMeshes[k].indices.resize(3 * s.lowerTriangles[k]);
    }

    s.upperMap.resize(vertexCount);
    s.lowerMap.resize(vertexCount);
    std::uint32_t upCount = 0, downCount = 0;
    for (std::size_t i = 0; i < vertexCount; ++i) {
        s.upperMap[i] = (s.use[i] & 1) ? static_cast<std::int32_t>(upCount++) : -1;
        s.lowerMap[i] = (s.use[i] & 2) ? static_cast<std::int32_t>(downCount++) : -1;
    }
    for (auto [piece, count, map] :
         {std::tuple{&up, upCount, &s.upperMap}, std::tuple{&down, downCount, &s.lowerMap}}) {
        const std::size_t capacity = count + 3 * splitTriangles + 8;
        piece->vertices.reserve(capacity);
        piece->normals.reserve(capacity);
        piece->uv.reserve(capacity);
        piece->vertices.resize(count);
        piece->normals.resize(count);
        piece->uv.resize(count);
        glm::vec3* v = piece->vertices.data();
        glm::vec3* nn = piece->normals.data();
        glm::vec2* t = piece->uv.data();
        const std::vector<std::int32_t>& m = *map;
        for (std::size_t i = 0; i < vertexCount; ++i) {
            const std::int32_t j = m[i];
            if (j < 0) continue;
            v[j] = mesh.vertices[i];
            if (hasNormals) nn[j] = mesh.normals[i];
            if (hasUv) t[j] = mesh.uv[i];
        }
    }

    s.vertexNode.assign(vertexCount, -1);
    s.edges.Reset(2 * splitTriangles);
    s.cells.Reset(2 * splitTriangles);
    s.nodes.clear();
    s.segments[0].clear();
    s.segments[1].clear();
}

// Cutting pass: every kept triangle goes to its piece whole or split at the plane, and every
// split leaves a segment on each cut face.
void CutTriangles(Scratch& s, const Mesh& mesh, Cutter& cut, Piece& upper, Piece& lower) {
    Mesh& up = upper.mesh;
    Mesh& down = lower.mesh;
    const std::int8_t* maskIn = s.triangleMask.data();
    for (std::size_t k = 0; k < mesh.subMeshes.size(); ++k) {
        const std::vector<std::uint32_t>& idx = mesh.subMeshes[k].indices;
        // Sized by the counting pass; written through pointers, checked at the end.
        std::uint32_t* outUp = up.subMeshes[k].indices.data();
        std::uint32_t* outDown = down.subMeshes[k].indices.data();
        auto emit = [](std::uint32_t*& out, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            out[0] = a;
            out[1] = b;
            out[2] = c;
            out += 3;
        };
        for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
            const int mask = *maskIn++;
            if (mask < 0) continue;
            const std::uint32_t tri[3] = {idx[t], idx[t + 1], idx[t + 2]};
            const std::int8_t sd[3] = {s.side[tri[0]], s.side[tri[1]], s.side[tri[2]]};

            if (!(mask & kHasBelow) || !(mask & kHasAbove)) {
                // Whole triangle on one side.
                const bool isUpper = mask & kHasAbove;
                Piece& piece = isUpper ? upper : lower;
                emit(isUpper ? outUp : outDown, piece.Source(tri[0]), piece.Source(tri[1]),
                     piece.Source(tri[2]));
                if ((mask & kHasOn) && (sd[0] == kOn) + (sd[1] == kOn) + (sd[2] == kOn) == 2) {
                    // An edge in the plane borders this piece's cut face; the face runs the other
                    // way along it. With a the off-plane vertex, the edge is b -> c.
                    int a = sd[0] != kOn ? 0 : (sd[1] != kOn ? 1 : 2);
                    std::uint32_t b = tri[(a + 1) % 3], c = tri[(a + 2) % 3];
                    cut.AddOneSidedSegment(isUpper ? kUpperCap : kLowerCap, cut.VertexNode(c),
                                           cut.VertexNode(b));
                }
                continue;
            }

            if (mask & kHasOn) {
                // One vertex z in the plane, x and y on opposite sides: cut edge x-y at I.
                int r = sd[0] == kOn ? 0 : (sd[1] == kOn ? 1 : 2);
                std::uint32_t z = tri[r], x = tri[(r + 1) % 3], y = tri[(r + 2) % 3];
                const EdgeHit hit = cut.Hit(x, y, upper, lower);
                const std::uint32_t zn = cut.VertexNode(z), in = hit.node;
                if (s.side[x] == kAbove) {
                    emit(outUp, upper.Source(z), upper.Source(x), hit.upper);
                    emit(outDown, lower.Source(z), hit.lower, lower.Source(y));
                    cut.AddSegment(kUpperCap, zn, in);
                    cut.AddSegment(kLowerCap, in, zn);
                } else {
                    emit(outDown, lower.Source(z), lower.Source(x), hit.lower);
                    emit(outUp, upper.Source(z), hit.upper, upper.Source(y));
                    cut.AddSegment(kLowerCap, zn, in);
                    cut.AddSegment(kUpperCap, in, zn);
                }
                continue;
            }

            // One vertex a alone on its side, b and c on the other: a triangle and a quad.
            int r = (sd[0] != sd[1] && sd[0] != sd[2]) ? 0 : (sd[1] != sd[0] && sd[1] != sd[2] ? 1 : 2);
            std::uint32_t a = tri[r], b = tri[(r + 1) % 3], c = tri[(r + 2) % 3];
            const EdgeHit ab = cut.Hit(a, b, upper, lower);
            const EdgeHit ac = cut.Hit(a, c, upper, lower);
            const bool aboveAlone = s.side[a] == kAbove;
            Piece& alone = aboveAlone ? upper : lower;
            Piece& pair = aboveAlone ? lower : upper;
            std::uint32_t*& outAlone = aboveAlone ? outUp : outDown;
            std::uint32_t*& outPair = aboveAlone ? outDown : outUp;
            const std::uint32_t abAlone = aboveAlone ? ab.upper : ab.lower,
                                acAlone = aboveAlone ? ac.upper : ac.lower;
            const std::uint32_t abPair = aboveAlone ? ab.lower : ab.upper,
                                acPair = aboveAlone ? ac.lower : ac.upper;
            emit(outAlone, alone.Source(a), abAlone, acAlone);
            const std::uint32_t pb = pair.Source(b), pc = pair.Source(c);
            emit(outPair, abPair, pb, pc);
            emit(outPair, abPair, pc, acPair);
            cut.AddSegment(aboveAlone ? kUpperCap : kLowerCap, ac.node, ab.node);
            cut.AddSegment(aboveAlone ? kLowerCap : kUpperCap, ab.node, ac.node);
        }
        // Both passes classify alike, so this only guards against a future mismatch.
        up.subMeshes[k].indices.resize(static_cast<std::size_t>(outUp - up.subMeshes[k].indices.data()));
        down.subMeshes[k].indices.resize(
            static_cast<std::size_t>(outDown - down.subMeshes[k].indices.data()));
    }
}

// The cut faces: the cross-section's loops filled on each piece, with one planar projection for
// both, square so the texture keeps its proportions.
void BuildCutFaces(Scratch& s, Cutter& cut, Piece& upper, Piece& lower, glm::vec3 n, SlicedHull& hull) {
    glm::dvec2 uvMin(std::numeric_limits<double>::max()), uvMax(std::numeric_limits<double>::lowest());
    for (const Node& node : s.nodes) {
        uvMin = glm::min(uvMin, node.plane);
        uvMax = glm::max(uvMax, node.plane);
    }
    const double extent = s.nodes.empty() ? 0.0 : std::max(uvMax.x - uvMin.x, uvMax.y - uvMin.y);
    const double uvScale = extent > 0.0 ? 1.0 / extent : 1.0;

    hull.lowerCapLoops = cut.BuildCap(kLowerCap, lower, n, uvMin, uvScale, hull.openChains);
    if (cut.FacesMirror()) {
        cut.MirrorCap(kUpperCap, upper, -n, uvMin, uvScale);
        hull.upperCapLoops = hull.lowerCapLoops;
        hull.openChains *= 2;
    } else {
        hull.upperCapLoops = cut.BuildCap(kUpperCap, upper, -n, uvMin, uvScale, hull.openChains);
    }
}

}  // namespace

std::vector<std::shared_ptr<Material>> SlicedHull::Materials(
    const std::vector<std::shared_ptr<Material>>& sourceMaterials) const {
    std::size_t sourceSubMeshes = lower ? lower->subMeshes.size() - 1 : sourceMaterials.size();
    std::vector<std::shared_ptr<Material>> out(sourceSubMeshes);
    for (std::size_t k = 0; k < sourceSubMeshes && k < sourceMaterials.size(); ++k)
        out[k] = sourceMaterials[k];
    out.push_back(crossSectionMaterial);
    return out;
}

void MeshSlicer::WorldPlaneToLocal(const glm::mat4& localToWorld, glm::vec3& point, glm::vec3& normal) {
    const glm::mat4 worldToLocal = glm::inverse(localToWorld);
    point = glm::vec3(worldToLocal * glm::vec4(point, 1.0f));
    glm::vec3 n = glm::transpose(glm::mat3(localToWorld)) * normal;
    float len = glm::length(n);
    normal = len > 0.0f ? n / len : n;
}

std::optional<SlicedHull> MeshSlicer::Slice(const Mesh& mesh, glm::vec3 planePoint, glm::vec3 planeNormal,
                                            std::shared_ptr<Material> crossSectionMaterial) {
    const float normalLength = glm::length(planeNormal);
    if (!math::IsFinite(planePoint) || !math::IsFinite(planeNormal) || !(normalLength > 1e-20f)) {
        Log::Error("mesh slicer: cutting plane for mesh '" + mesh.name +
                   "' has no usable point or normal (zero or not a finite number)");
        return std::nullopt;
    }
    const std::size_t vertexCount = mesh.vertices.size();
    if (vertexCount == 0 || mesh.subMeshes.empty()) return std::nullopt;
    if (vertexCount >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        Log::Error("mesh slicer: mesh '" + mesh.name + "' has too many vertices to cut");
        return std::nullopt;
    }
    const glm::vec3 n = planeNormal / normalLength;
    const bool hasNormals = mesh.normals.size() == vertexCount;
    const bool hasUv = mesh.uv.size() == vertexCount;
    if (!mesh.normals.empty() && !hasNormals)
        Log::Error("mesh slicer: mesh '" + mesh.name + "' has " + std::to_string(mesh.normals.size()) +
                   " normals for " + std::to_string(vertexCount) + " vertices; normals recomputed");
    if (!mesh.uv.empty() && !hasUv)
        Log::Error("mesh slicer: mesh '" + mesh.name + "' has " + std::to_string(mesh.uv.size()) +
                   " texture coordinates for " + std::to_string(vertexCount) + " vertices; left out");

    Scratch& s = ThreadScratch();
    float scale = 1.0f;
    if (!ClassifyVertices(s, mesh, planePoint, n, scale)) return std::nullopt;
    const std::optional<std::size_t> splitTriangles = CountTriangles(s, mesh);
    if (!splitTriangles) return std::nullopt;

    SlicedHull hull;
    hull.crossSectionMaterial = std::move(crossSectionMaterial);
    AllocatePieces(s, mesh, hull, hasNormals, hasUv, *splitTriangles);
    Piece upper{*hull.upper, s.upperMap, hasNormals, hasUv};
    Piece lower{*hull.lower, s.lowerMap, hasNormals, hasUv};
    Cutter cut(s, mesh, glm::dvec3(planePoint), glm::dvec3(n), 1e-5 * static_cast<double>(scale));
    CutTriangles(s, mesh, cut, upper, lower);
    BuildCutFaces(s, cut, upper, lower, n, hull);

    for (Mesh* m : {hull.upper.get(), hull.lower.get()}) {
        if (!hasNormals) m->RecalculateNormals();
        m->RecalculateBounds();
    }
    return hull;
}

}  // namespace engine
