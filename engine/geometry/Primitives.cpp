/*
 * Builds ready-made triangle meshes in code, with positions, normals, uvs and a single sub-mesh of
 * indices. Round shapes describe a profile and hand it to Revolve, which spins it around Y; the
 * cube, plane and quad write their vertices directly, and the cylinder adds flat caps to a
 * revolved side. Builders start from NewMesh, which supplies the sub-mesh they fill, and end with
 * Finish, which needs the vertices in place to work out the bounds. MakePrimitive picks a builder
 * by name with fixed sizes, while MakeUvSphere and MakeTorus take their own dimensions. Winding
 * agrees with the normals, so the two must be changed together.
 */
#include "engine/geometry/Primitives.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One point of a profile revolved around Y: distance from the axis, height, and the normal's
// radial and vertical parts.
struct ProfilePoint {
    // Exactly 0.0f marks a pole: Revolve compares without a tolerance, so a builder must store a
    // true zero there, not the tiny remainder of a computed sine.
    float radius;
    float y;
    float normalRadial;
    float normalY;
};

// Revolves `profile` (ordered so that, on the outside of the shape, it runs downwards) into a grid
// of (profile size) x (segments + 1) vertices. The last column repeats the first one's position
// from the same sine table, so the uv seam is closed bit for bit. Triangles that collapse on the
// axis (poles) are left out.
void Revolve(Mesh& mesh, SubMesh& sub, const std::vector<ProfilePoint>& profile, int segments) {
    // segments must be at least 1, being both a divisor and a modulus below; the callers clamp it
    // or pass a constant.
    std::vector<float> cosTable(segments), sinTable(segments);
    for (int j = 0; j < segments; ++j) {
        double phi = 2.0 * kPi * j / segments;
        cosTable[j] = static_cast<float>(std::cos(phi));
        sinTable[j] = static_cast<float>(std::sin(phi));
    }
    // Offsetting by the vertices already present lets a profile be appended to a mesh that is not
    // empty.
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    const int rows = static_cast<int>(profile.size());
    const int columns = segments + 1;
    for (int k = 0; k < rows; ++k) {
        const ProfilePoint& p = profile[k];
        // v follows the row number, not the distance along the profile: with 17 rows, row 4 gets 1
        // - 4/16 = 0.75.
        float v = rows > 1 ? 1.0f - static_cast<float>(k) / static_cast<float>(rows - 1) : 0.0f;
        for (int j = 0; j < columns; ++j) {
            float c = cosTable[j % segments], s = sinTable[j % segments];
            mesh.vertices.emplace_back(p.radius * c, p.y, p.radius * s);
            mesh.normals.push_back(
                glm::normalize(glm::vec3(p.normalRadial * c, p.normalY, p.normalRadial * s)));
            mesh.uv.emplace_back(static_cast<float>(j) / static_cast<float>(segments), v);
        }
    }
    for (int k = 0; k + 1 < rows; ++k) {
        int k1 = k + 1;
        // All columns of a pole row share one position, so one triangle of each quad next to it
        // has no area: (a, b, c) under a top pole, (b, d, c) above a bottom one. The other is kept
        // and forms a fan. A sphere of 24 segments and 16 rings thus has 24 * (2 * 16 - 2) = 720
        // triangles.
        bool topPole = profile[k].radius == 0.0f;
        bool bottomPole = profile[k1].radius == 0.0f;
        for (int j = 0; j < segments; ++j) {
            std::uint32_t a = base + k * columns + j, b = a + 1;
            std::uint32_t c = base + k1 * columns + j, d = c + 1;
            // (a, b, c) runs around then down: cross(around, down) points outwards.
            if (!topPole) sub.indices.insert(sub.indices.end(), {a, b, c});
            if (!bottomPole) sub.indices.insert(sub.indices.end(), {b, d, c});
        }
    }
}

std::shared_ptr<Mesh> NewMesh(std::string name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    mesh->subMeshes.resize(1);
    return mesh;
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> mesh) {
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> MakeCube() {
    auto mesh = NewMesh("cube");
    SubMesh& sub = mesh->subMeshes[0];
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            glm::vec3 n = axes[axis] * sign;
            glm::vec3 t1 = axes[(axis + 1) % 3], t2 = axes[(axis + 2) % 3];
            // Taking the next two axes in cyclic order gives t1 x t2 = +axis, so the swap happens
            // just for the negative faces. Without it their triangles would face inwards.
            if (glm::dot(glm::cross(t1, t2), n) < 0.0f) std::swap(t1, t2);
            const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                // For n = +x the first corner is 0.5 * ((1,0,0) - (0,1,0) - (0,0,1)) = (0.5, -0.5,
                // -0.5). Faces share no vertices, 24 in all, which keeps the normals flat.
                mesh->vertices.push_back(0.5f * (n + c[0] * t1 + c[1] * t2));
                mesh->normals.push_back(n);
                mesh->uv.emplace_back((c[0] + 1.0f) * 0.5f, (c[1] + 1.0f) * 0.5f);
            }
            // Corners run counter-clockwise about n, so both triangles face along n.
            sub.indices.insert(sub.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    return Finish(mesh);
}

std::shared_ptr<Mesh> MakeCapsule() {
    auto mesh = NewMesh("capsule");
    const int segments = 24, hemisphereRings = 8;
    std::vector<ProfilePoint> profile;
    // Top half-sphere down to the equator at y = +0.5, then the bottom one from y = -0.5: the two
    // equator rows make the straight band.
    for (int half = 0; half < 2; ++half) {
        float offset = half == 0 ? 0.5f : -0.5f;
        for (int i = 0; i <= hemisphereRings; ++i) {
            // theta covers 0 to pi/2 in the first half and pi/2 to pi in the second. At half 0, i
            // = 4 it is pi/4, giving a radius of about 0.354 and y of about 0.854.
            double theta = kPi * 0.5 * (half + static_cast<double>(i) / hemisphereRings);
            float s = static_cast<float>(std::sin(theta)), c = static_cast<float>(std::cos(theta));
            if (half == 0 && i == 0) s = 0.0f, c = 1.0f;
            // The cosine of a rounded pi/2 is not exactly zero; pinning both equator rows gives
            // the band exactly horizontal normals.
            if (i == (half == 0 ? hemisphereRings : 0)) s = 1.0f, c = 0.0f;
            if (half == 1 && i == hemisphereRings) s = 0.0f, c = -1.0f;
            profile.push_back({0.5f * s, offset + 0.5f * c, s, c});
        }
    }
    Revolve(*mesh, mesh->subMeshes[0], profile, segments);
    return Finish(mesh);
}

std::shared_ptr<Mesh> MakeCylinder() {
    auto mesh = NewMesh("cylinder");
    const int segments = 24;
    SubMesh& sub = mesh->subMeshes[0];
    // The side must go in first, into the empty mesh: the caps look up its two rows of 25 vertices
    // at indices 0 and 25.
    Revolve(*mesh, sub, {{0.5f, 1.0f, 1.0f, 0.0f}, {0.5f, -1.0f, 1.0f, 0.0f}}, segments);
    // Flat caps with their own vertices (hard edge), rim positions taken from the side rows.
    for (float y : {1.0f, -1.0f}) {
        const auto center = static_cast<std::uint32_t>(mesh->vertices.size());
        mesh->vertices.emplace_back(0.0f, y, 0.0f);
        mesh->normals.emplace_back(0.0f, y, 0.0f);
        mesh->uv.emplace_back(0.5f, 0.5f);
        const std::uint32_t sideRow = y > 0.0f ? 0u : static_cast<std::uint32_t>(segments + 1);
        for (int j = 0; j < segments; ++j) {
            glm::vec3 p = mesh->vertices[sideRow + j];
            mesh->vertices.push_back(p);
            mesh->normals.emplace_back(0.0f, y, 0.0f);
            // The rim radius is 0.5, so the cap maps to the circle that just fits the unit uv
            // square.
            mesh->uv.emplace_back(0.5f + p.x, 0.5f + p.z);
        }
        for (int j = 0; j < segments; ++j) {
            std::uint32_t a = center + 1 + j, b = center + 1 + (j + 1) % segments;
            // Rising j turns from +x towards +z, so (center, a, b) faces down and the top cap
            // needs the reverse. The modulus above joins the last rim vertex back to the first.
            if (y > 0.0f)
                sub.indices.insert(sub.indices.end(), {center, b, a});
            else
                sub.indices.insert(sub.indices.end(), {center, a, b});
        }
    }
    return Finish(mesh);
}

std::shared_ptr<Mesh> MakePlane() {
    auto mesh = NewMesh("plane");
    const int cells = 10;
    const float size = 10.0f;
    for (int iz = 0; iz <= cells; ++iz)
        for (int ix = 0; ix <= cells; ++ix) {
            float u = static_cast<float>(ix) / cells, v = static_cast<float>(iz) / cells;
            mesh->vertices.emplace_back((u - 0.5f) * size, 0.0f, (v - 0.5f) * size);
            mesh->normals.emplace_back(0.0f, 1.0f, 0.0f);
            mesh->uv.emplace_back(u, v);
        }
    SubMesh& sub = mesh->subMeshes[0];
    for (int iz = 0; iz < cells; ++iz)
        for (int ix = 0; ix < cells; ++ix) {
            // The first cell has a = 0, b = 1, c = 11, d = 12. Going to c (+z) before d (+x and
            // +z) makes both triangles face +y like the normals.
            std::uint32_t a = iz * (cells + 1) + ix, b = a + 1;
            std::uint32_t c = a + (cells + 1), d = c + 1;
            sub.indices.insert(sub.indices.end(), {a, c, d, a, d, b});
        }
    return Finish(mesh);
}

std::shared_ptr<Mesh> MakeQuad() {
    auto mesh = NewMesh("quad");
    mesh->vertices = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    mesh->normals.assign(4, glm::vec3(0.0f, 0.0f, -1.0f));
    mesh->uv = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    // Both triangles face -z, matching the normals; there is no back side.
    mesh->subMeshes[0].indices = {0, 2, 3, 0, 3, 1};
    return Finish(mesh);
}

}  // namespace

std::shared_ptr<Mesh> MakeUvSphere(float radius, int segments, int rings) {
    // Too small counts are raised, not rejected: 3 segments are the fewest that enclose a volume,
    // and 2 rings the fewest that put a row between the poles.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    auto mesh = NewMesh("sphere");
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        double theta = kPi * i / rings;
        float s = static_cast<float>(std::sin(theta)), c = static_cast<float>(std::cos(theta));
        if (i == 0) s = 0.0f, c = 1.0f;  // exact poles: every pole triangle meets at one point
        if (i == rings) s = 0.0f, c = -1.0f;
        profile.push_back({radius * s, radius * c, s, c});
    }
    Revolve(*mesh, mesh->subMeshes[0], profile, segments);
    return Finish(mesh);
}

std::shared_ptr<Mesh> MakeTorus(float majorRadius, float minorRadius, int segments, int sides) {
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    auto mesh = NewMesh("torus");
    std::vector<ProfilePoint> profile;
    // Around the tube starting at its outermost point and heading down there, as Revolve expects.
    for (int i = 0; i < sides; ++i) {
        double psi = 2.0 * kPi * i / sides;
        float c = static_cast<float>(std::cos(psi)), s = static_cast<float>(std::sin(psi));
        // A quarter of the way round, c is about 0 and s is 1: the row sits at majorRadius, y =
        // -minorRadius, its normal pointing down. Dropping the minus signs would reverse the
        // profile and turn the triangles inside out.
        profile.push_back({majorRadius + minorRadius * c, -minorRadius * s, c, -s});
    }
    // The repeated row has its own vertices, so v can end at 0 there while the first row keeps 1.
    profile.push_back(profile.front());  // closes the tube with the first row's exact values
    Revolve(*mesh, mesh->subMeshes[0], profile, segments);
    return Finish(mesh);
}

// Matching ignores case, and a match builds a new mesh on each call. An unknown name is logged and
// gives nullptr, which callers must check for. The torus has no name here. A name added below
// belongs in the error text too.
std::shared_ptr<Mesh> MakePrimitive(std::string_view name) {
    std::string key(name);
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold,
    // hence the unsigned char parameter.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (key == "cube") return MakeCube();
    if (key == "sphere") return MakeUvSphere(0.5f, 24, 16);
    if (key == "cylinder") return MakeCylinder();
    if (key == "capsule") return MakeCapsule();
    if (key == "plane") return MakePlane();
    if (key == "quad") return MakeQuad();
    Log::Error("unknown primitive mesh '" + std::string(name) +
               "' (known: cube, sphere, cylinder, capsule, plane, quad)");
    return nullptr;
}

}  // namespace engine
