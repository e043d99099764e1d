/*
 * Measures triangle meshes for the geometry tests: whether a surface is closed, which way a face
 * points and how large a sub-mesh is. The functions only read the mesh and rely on indices being
 * within the vertex list.
 */
#pragma once
// Checks shared by the geometry tests.

#include <glm/glm.hpp>
#include <map>
#include <string>
#include <tuple>

#include "engine/geometry/Mesh.h"

namespace engine::testing {

// Closed and consistently wound: after welding equal positions, every edge a->b is matched by as
// many b->a. On failure `why` names an unmatched edge.
inline bool IsClosed(const Mesh& mesh, std::string* why = nullptr) {
    std::map<std::tuple<float, float, float>, int> ids;
    auto id = [&](std::uint32_t i) {
        const glm::vec3& p = mesh.vertices[i];
        // emplace keeps an existing entry, so vertices at exactly equal positions share one id
        // even where their normals or uv differ.
        return ids.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<int>(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> balance;
    for (const SubMesh& s : mesh.subMeshes)
        for (std::size_t t = 0; t + 2 < s.indices.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                int a = id(s.indices[t + k]), b = id(s.indices[t + (k + 1) % 3]);
                // Both ends were welded together, as in a zero-area triangle, so there is no edge
                // to match.
                if (a == b) continue;
                // The smaller id comes first in the key and direction gives the sign: 3->5 adds 1
                // and 5->3 takes it away, so a matched pair ends at 0.
                if (a < b)
                    ++balance[{a, b}];
                else
                    --balance[{b, a}];
            }
    for (const auto& [edge, count] : balance)
        if (count != 0) {
            if (why) {
                glm::vec3 p(0.0f);
                for (const auto& [key, value] : ids)
                    if (value == edge.first) p = {std::get<0>(key), std::get<1>(key), std::get<2>(key)};
                *why = "unmatched edge at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                       std::to_string(p.z) + "), balance " + std::to_string(count);
            }
            return false;
        }
    return true;
}

inline glm::dvec3 FaceNormal(const Mesh& mesh, const SubMesh& s, std::size_t t) {
    glm::dvec3 a(mesh.vertices[s.indices[t]]), b(mesh.vertices[s.indices[t + 1]]),
        c(mesh.vertices[s.indices[t + 2]]);
    return glm::cross(b - a, c - a);  // length = twice the area
}

inline double SurfaceArea(const Mesh& mesh, const SubMesh& s) {
    double area = 0.0;
    for (std::size_t t = 0; t + 2 < s.indices.size(); t += 3)
        area += glm::length(FaceNormal(mesh, s, t)) * 0.5;
    return area;
}

}  // namespace engine::testing
