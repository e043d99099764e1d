// Time per cut of closed meshes of about 1k, 10k and 100k triangles (a torus cut through its hole
// by a tilted plane: two loops on each cut face), next to CGAL's clip of the same meshes into the
// same two closed pieces when CGAL is available. Counters give the pieces' volume error against
// the source and, for CGAL, against our pieces.

#include <benchmark/benchmark.h>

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

void BM_MeshSlicer(benchmark::State& state) {
    const engine::Mesh& mesh = Torus(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Building and freeing both pieces is counted: it is what every cut in the game costs.
        std::optional<engine::SlicedHull> hull = engine::MeshSlicer::Slice(mesh, kPlanePoint, kPlaneNormal);
        if (!hull) {
            state.SkipWithError("plane missed the mesh");
            return;
        }
        benchmark::DoNotOptimize(hull->upper->vertices.data());
        benchmark::DoNotOptimize(hull->lower->vertices.data());
    }
    std::optional<engine::SlicedHull> hull = engine::MeshSlicer::Slice(mesh, kPlanePoint, kPlaneNormal);
    state.counters["triangles"] = static_cast<double>(mesh.TriangleCount());
    if (hull)
        state.counters["volume_rel_error"] =
            (hull->upper->Volume() + hull->lower->Volume()) / mesh.Volume() - 1.0;
}
BENCHMARK(BM_MeshSlicer)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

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
    const engine::Mesh& mesh = Torus(static_cast<int>(state.range(0)));
    const SurfaceMesh source = ToCgal(mesh);
    const Kernel::Point_3 p(kPlanePoint.x, kPlanePoint.y, kPlanePoint.z);
    const Kernel::Vector_3 n(kPlaneNormal.x, kPlaneNormal.y, kPlaneNormal.z);
    double lowerVolume = 0.0, upperVolume = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        SurfaceMesh lower = source, upper = source;
        state.ResumeTiming();
        // clip keeps the side the plane's normal points away from, closed by a cap.
        PMP::clip(lower, Kernel::Plane_3(p, n), CGAL::parameters::clip_volume(true));
        PMP::clip(upper, Kernel::Plane_3(p, -n), CGAL::parameters::clip_volume(true));
        state.PauseTiming();
        lowerVolume = CGAL::to_double(PMP::volume(lower));
        upperVolume = CGAL::to_double(PMP::volume(upper));
        state.ResumeTiming();
    }
    std::optional<engine::SlicedHull> ours = engine::MeshSlicer::Slice(mesh, kPlanePoint, kPlaneNormal);
    state.counters["triangles"] = static_cast<double>(mesh.TriangleCount());
    state.counters["volume_rel_error"] = (lowerVolume + upperVolume) / mesh.Volume() - 1.0;
    if (ours) {
        state.counters["lower_vs_ours"] = lowerVolume / ours->lower->Volume() - 1.0;
        state.counters["upper_vs_ours"] = upperVolume / ours->upper->Volume() - 1.0;
    }
}
BENCHMARK(BM_CgalClip)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
