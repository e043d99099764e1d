/*
 * Implements copying, derived data and checks for run-time triangle meshes. Construction from
 * another mesh yields a fresh identity, while assignment keeps the target's identity and raises
 * its revision. Normals and bounds are stored results, so code that edits vertices must
 * recalculate them itself. The normal and volume loops skip triangles with out-of-range indices,
 * whereas Validate reports them.
 */
#include "engine/geometry/Mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// The id and revision are left out on purpose: their default initialisers give the copy a new id
// and revision 0, so cached data of the original is not taken for the copy's.
Mesh::Mesh(const Mesh& other)
    : name(other.name), vertices(other.vertices), normals(other.normals), uv(other.uv), subMeshes(other.subMeshes),
      bounds(other.bounds) {}

Mesh& Mesh::operator=(const Mesh& other) {
    // The contents change while the identity stays: whoever shows this mesh must upload it again.
    if (this == &other) return *this;
    name = other.name;
    vertices = other.vertices;
    normals = other.normals;
    uv = other.uv;
    subMeshes = other.subMeshes;
    bounds = other.bounds;
    MarkChanged();
    return *this;
}

// Takes over the arrays but not the id, so the new object counts as a different mesh to anything
// that caches by id.
Mesh::Mesh(Mesh&& other) noexcept
    : name(std::move(other.name)), vertices(std::move(other.vertices)), normals(std::move(other.normals)),
      uv(std::move(other.uv)), subMeshes(std::move(other.subMeshes)), bounds(other.bounds) {}

Mesh& Mesh::operator=(Mesh&& other) noexcept {
    // Moving a mesh onto itself leaves its contents and revision alone.
    if (this == &other) return *this;
    name = std::move(other.name);
    vertices = std::move(other.vertices);
    normals = std::move(other.normals);
    uv = std::move(other.uv);
    subMeshes = std::move(other.subMeshes);
    bounds = other.bounds;
    MarkChanged();
    return *this;
}

std::size_t Mesh::TriangleCount() const {
    std::size_t count = 0;
    for (const SubMesh& s : subMeshes) count += s.TriangleCount();
    return count;
}

void Mesh::RecalculateNormals() {
    MarkChanged();
    normals.assign(vertices.size(), glm::vec3(0.0f));
    const std::size_t n = vertices.size();
    for (const SubMesh& s : subMeshes) {
        // The t + 2 bound ignores one or two leftover indices at the end of a list.
        for (std::size_t t = 0; t + 2 < s.indices.size(); t += 3) {
            std::uint32_t a = s.indices[t], b = s.indices[t + 1], c = s.indices[t + 2];
            if (a >= n || b >= n || c >= n) continue;
            // The unnormalised cross product weights each face by its area.
            glm::vec3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            normals[a] += face;
            normals[b] += face;
            normals[c] += face;
        }
    }
    for (glm::vec3& v : normals) {
        float len = glm::length(v);
        // Faces that cancel out leave a zero sum, and bad vertices a non-finite one; both get +Y,
        // as dividing would spread NaN.
        v = (len > 0.0f && std::isfinite(len)) ? v / len : glm::vec3(0.0f, 1.0f, 0.0f);
    }
}

// Does not raise the revision. Vertices with a non-finite component are skipped, so one bad point
// cannot spoil the box.
void Mesh::RecalculateBounds() {
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    bool any = false;
    for (const glm::vec3& v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) continue;
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
        any = true;
    }
    // With no usable vertex, lo and hi still hold their inverted start values, so an empty box at
    // the origin is used.
    bounds = any ? Bounds::FromMinMax(lo, hi) : Bounds{};
}

double Mesh::SignedVolume(glm::vec3 scale) const {
    const glm::dvec3 k(scale);
    const std::size_t n = vertices.size();
    double sum = 0.0;
    for (const SubMesh& s : subMeshes) {
        for (std::size_t t = 0; t + 2 < s.indices.size(); t += 3) {
            std::uint32_t a = s.indices[t], b = s.indices[t + 1], c = s.indices[t + 2];
            if (a >= n || b >= n || c >= n) continue;
            glm::dvec3 p0 = glm::dvec3(vertices[a]) * k;
            glm::dvec3 p1 = glm::dvec3(vertices[b]) * k;
            glm::dvec3 p2 = glm::dvec3(vertices[c]) * k;
            // Each term is six times a tetrahedron's volume, hence the division at the end.
            // Corners (1,0,0), (0,1,0), (0,0,1) add 1, giving 1/6. Scaling by a negative factor on
            // one axis flips the sign.
            sum += glm::dot(p0, glm::cross(p1, p2));
        }
    }
    return sum / 6.0;
}

double Mesh::Volume(glm::vec3 scale) const {
    return std::abs(SignedVolume(scale));
}

// Stops at the first fault and leaves `error` untouched on success. An empty mesh passes, and the
// values of normals and texture coordinates are not examined, only their counts.
bool Mesh::Validate(std::string* error) const {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    const std::size_t n = vertices.size();
    if (!normals.empty() && normals.size() != n)
        return fail("mesh '" + name + "': " + std::to_string(normals.size()) + " normals for " +
                    std::to_string(n) + " vertices");
    if (!uv.empty() && uv.size() != n)
        return fail("mesh '" + name + "': " + std::to_string(uv.size()) + " texture coordinates for " +
                    std::to_string(n) + " vertices");
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return fail("mesh '" + name + "': vertex " + std::to_string(i) + " is not a finite number");
    }
    for (std::size_t s = 0; s < subMeshes.size(); ++s) {
        const std::vector<std::uint32_t>& idx = subMeshes[s].indices;
        if (idx.size() % 3 != 0)
            return fail("mesh '" + name + "': sub-mesh " + std::to_string(s) + " has " +
                        std::to_string(idx.size()) + " indices, not a multiple of 3");
        for (std::size_t k = 0; k < idx.size(); ++k)
            if (idx[k] >= n)
                return fail("mesh '" + name + "': sub-mesh " + std::to_string(s) + " index " +
                            std::to_string(k) + " is " + std::to_string(idx[k]) + ", past the " +
                            std::to_string(n) + " vertices");
    }
    return true;
}

}  // namespace engine
