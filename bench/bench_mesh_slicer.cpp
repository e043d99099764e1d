// Time per cut of closed meshes of about 1k, 10k and 100k triangles (a torus cut through its hole
// by a tilted plane: two loops on each cut face), of a character as the game's enemies are built
// (head, body, arms and legs from the built-in primitives, each part closed, all in one mesh: the
// plane crosses the body and both arms), and of a cut piece (the torus's upper piece, its cap
// included, cut again across), next to CGAL's clip of the same meshes into the same two closed
// pieces when CGAL is available. CGAL clips twice, once per side, where our slicer makes both
// pieces in one pass: `BM_CgalClip` times both clips (the two pieces the game needs), and
// `cgal_one_clip_us` the first alone, one clip against our one pass. Counters give the
// pieces' volume error against the source and, for CGAL, against our pieces.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/geometry/MeshSlicer.h"
#include "engine/geometry/Primitives.h"

#ifdef STILLCUT_HAS_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>
#endif

namespace {

const glm::vec3 kPlanePoint(0.05f, 0.02f, -0.03f);
const glm::vec3 kPlaneNormal = glm::normalize(glm::vec3(0.3f, 1.0f, 0.2f));
// Arguments that stand for the character and the cut piece rather than a torus's triangle count.
constexpr int kCharacter = 1;
constexpr int kPiece = 2;

// Torus with its uv seams welded, so both libraries see one manifold vertex per position.
const engine::Mesh& Torus(int triangles) {
    static std::map<int, engine::Mesh> cache;
    auto it = cache.find(triangles);
    if (it != cache.end()) return it->second;
    const int sides = static_cast<int>(std::lround(std::sqrt(triangles / 4.0)));
    const int segments = static_cast<int>(std::lround(triangles / (2.0 * sides)));
    auto raw = engine::MakeTorus(1.0f, 0.35f, segments, sides);
    engine::Mesh mesh;
    mesh.name = "torus";
    std::map<std::tuple<float, float, float>, std::uint32_t> ids;
    std::vector<std::uint32_t> remap(raw->vertices.size());
    for (std::size_t i = 0; i < raw->vertices.size(); ++i) {
        const glm::vec3& p = raw->vertices[i];
        auto [pos, added] =
            ids.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<std::uint32_t>(mesh.vertices.size()));
        if (added) {
            mesh.vertices.push_back(p);
            mesh.normals.push_back(raw->normals[i]);
            mesh.uv.push_back(raw->uv[i]);
        }
        remap[i] = pos->second;
    }
    mesh.subMeshes.resize(1);
    for (std::uint32_t i : raw->subMeshes[0].indices) mesh.subMeshes[0].indices.push_back(remap[i]);
    mesh.RecalculateBounds();
    return cache.emplace(triangles, std::move(mesh)).first->second;
}

// One vertex per position, as the torus above: both libraries then see one closed surface per part.
engine::Mesh Welded(const engine::Mesh& raw, const char* name) {
    engine::Mesh mesh;
    mesh.name = name;
    std::map<std::tuple<float, float, float>, std::uint32_t> ids;
    std::vector<std::uint32_t> remap(raw.vertices.size());
    for (std::size_t i = 0; i < raw.vertices.size(); ++i) {
        const glm::vec3& p = raw.vertices[i];
        auto [pos, added] =
            ids.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<std::uint32_t>(mesh.vertices.size()));
        if (added) {
            mesh.vertices.push_back(p);
            mesh.normals.push_back(i < raw.normals.size() ? raw.normals[i] : glm::vec3(0, 1, 0));
            mesh.uv.push_back(i < raw.uv.size() ? raw.uv[i] : glm::vec2(0));
        }
        remap[i] = pos->second;
    }
    mesh.subMeshes.resize(1);
    for (const auto& sub : raw.subMeshes)
        for (std::uint32_t i : sub.indices) mesh.subMeshes[0].indices.push_back(remap[i]);
    mesh.RecalculateBounds();
    return mesh;
}

// An enemy's body: parts from the built-in primitives, apart from each other, in one mesh.
const engine::Mesh& Character() {
    static const engine::Mesh mesh = [] {
        struct Part {
            const char* primitive;
            glm::vec3 at, scale;
        };
        const Part parts[] = {
            {"sphere", {0, 1.75f, 0}, {0.4f, 0.4f, 0.4f}},          // head
            {"cube", {0, 1.2f, 0}, {0.55f, 0.6f, 0.3f}},            // body
            {"cylinder", {-0.42f, 1.2f, 0}, {0.16f, 0.3f, 0.16f}},  // arms
            {"cylinder", {0.42f, 1.2f, 0}, {0.16f, 0.3f, 0.16f}},
            {"capsule", {-0.15f, 0.45f, 0}, {0.2f, 0.2f, 0.2f}},    // legs
            {"capsule", {0.15f, 0.45f, 0}, {0.2f, 0.2f, 0.2f}},
        };
        engine::Mesh all;
        all.subMeshes.resize(1);
        for (const Part& part : parts) {
            const auto m = engine::MakePrimitive(part.primitive);
            const auto base = static_cast<std::uint32_t>(all.vertices.size());
            for (std::size_t i = 0; i < m->vertices.size(); ++i) {
                all.vertices.push_back(part.at + m->vertices[i] * part.scale);
                all.normals.push_back(m->normals[i]);
                all.uv.push_back(m->uv[i]);
            }
            for (const auto& sub : m->subMeshes)
                for (std::uint32_t i : sub.indices) all.subMeshes[0].indices.push_back(base + i);
        }
        return Welded(all, "character");
    }();
    return mesh;
}

// A piece of an earlier cut, its cap included: the 10k torus's upper piece.
const engine::Mesh& CutPiece() {
    static const engine::Mesh mesh = [] {
        auto hull = engine::MeshSlicer::Slice(Torus(10000), kPlanePoint, kPlaneNormal);
        return Welded(*hull->upper, "piece");
    }();
    return mesh;
}

// The plane of each source: the torus's; across the character's body and arms; across the piece.
struct Source {
    const engine::Mesh& mesh;
    glm::vec3 point, normal;
};
Source SourceFor(int arg) {
    if (arg == kCharacter) return {Character(), glm::vec3(0.02f, 1.25f, 0.01f), glm::normalize(glm::vec3(0.25f, 1, 0.1f))};
    if (arg == kPiece) return {CutPiece(), glm::vec3(0.4f, 0.1f, 0.2f), glm::normalize(glm::vec3(1, 0.2f, 0.3f))};
    return {Torus(arg), kPlanePoint, kPlaneNormal};
}

void BM_MeshSlicer(benchmark::State& state) {
    const Source source = SourceFor(static_cast<int>(state.range(0)));
    const engine::Mesh& mesh = source.mesh;
    for (auto _ : state) {
        // Building and freeing both pieces is counted: it is what every cut in the game costs.
        std::optional<engine::SlicedHull> hull = engine::MeshSlicer::Slice(mesh, source.point, source.normal);
        if (!hull) {
            state.SkipWithError("plane missed the mesh");
            return;
        }
        benchmark::DoNotOptimize(hull->upper->vertices.data());
        benchmark::DoNotOptimize(hull->lower->vertices.data());
    }
    std::optional<engine::SlicedHull> hull = engine::MeshSlicer::Slice(mesh, source.point, source.normal);
    state.counters["triangles"] = static_cast<double>(mesh.TriangleCount());
    if (hull)
        state.counters["volume_rel_error"] =
            (hull->upper->Volume() + hull->lower->Volume()) / mesh.Volume() - 1.0;
}
BENCHMARK(BM_MeshSlicer)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(kCharacter)
    ->Arg(kPiece)
    ->Unit(benchmark::kMicrosecond);

#ifdef STILLCUT_HAS_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

SurfaceMesh ToCgal(const engine::Mesh& mesh) {
    SurfaceMesh out;
    std::vector<SurfaceMesh::Vertex_index> v;
    for (const glm::vec3& p : mesh.vertices) v.push_back(out.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
    const auto& idx = mesh.subMeshes[0].indices;
    for (std::size_t t = 0; t < idx.size(); t += 3) out.add_face(v[idx[t]], v[idx[t + 1]], v[idx[t + 2]]);
    return out;
}

void BM_CgalClip(benchmark::State& state) {
    const Source from = SourceFor(static_cast<int>(state.range(0)));
    const engine::Mesh& mesh = from.mesh;
    const SurfaceMesh source = ToCgal(mesh);
    const Kernel::Point_3 p(from.point.x, from.point.y, from.point.z);
    const Kernel::Vector_3 n(from.normal.x, from.normal.y, from.normal.z);
    if (!CGAL::is_closed(source)) {
        state.SkipWithError("the source is not a closed surface for CGAL");
        return;
    }
    double lowerVolume = 0.0, upperVolume = 0.0, oneClipSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        SurfaceMesh lower = source, upper = source;
        state.ResumeTiming();
        // clip keeps the side the plane's normal points away from, closed by a cap.
        const auto start = std::chrono::steady_clock::now();
        PMP::clip(lower, Kernel::Plane_3(p, n), CGAL::parameters::clip_volume(true));
        oneClipSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        PMP::clip(upper, Kernel::Plane_3(p, -n), CGAL::parameters::clip_volume(true));
        state.PauseTiming();
        lowerVolume = CGAL::to_double(PMP::volume(lower));
        upperVolume = CGAL::to_double(PMP::volume(upper));
        state.ResumeTiming();
    }
    std::optional<engine::SlicedHull> ours = engine::MeshSlicer::Slice(mesh, from.point, from.normal);
    state.counters["triangles"] = static_cast<double>(mesh.TriangleCount());
    state.counters["cgal_one_clip_us"] = oneClipSeconds / double(state.iterations()) * 1e6;
    state.counters["volume_rel_error"] = (lowerVolume + upperVolume) / mesh.Volume() - 1.0;
    if (ours) {
        state.counters["lower_vs_ours"] = lowerVolume / ours->lower->Volume() - 1.0;
        state.counters["upper_vs_ours"] = upperVolume / ours->upper->Volume() - 1.0;
    }
}
BENCHMARK(BM_CgalClip)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(kCharacter)
    ->Arg(kPiece)
    ->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
