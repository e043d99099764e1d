// libFuzzer target: the mesh slicer on any mesh and plane. The input is read as little-endian
// fields: plane point and normal (6 floats), vertex count (1 byte), that many vertices (3 floats
// each), then triangle indices (1 byte each, taken modulo the vertex count plus a few so that
// out-of-range indices occur too) split into two sub-meshes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/geometry/MeshSlicer.h"

namespace {
struct Reader {
    const uint8_t* p;
    size_t left;
    bool Float(float& out) {
        if (left < 4) return false;
        std::memcpy(&out, p, 4);
        p += 4;
        left -= 4;
        return true;
    }
    bool Byte(uint8_t& out) {
        if (left < 1) return false;
        out = *p++;
        --left;
        return true;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetQuiet(true);
        return true;
    }();
    (void)quiet;
    Reader r{data, size};
    float f[6];
    for (float& v : f)
        if (!r.Float(v)) return 0;
    uint8_t count = 0;
    if (!r.Byte(count)) return 0;
    engine::Mesh mesh;
    for (int i = 0; i < count; ++i) {
        glm::vec3 v;
        if (!r.Float(v.x) || !r.Float(v.y) || !r.Float(v.z)) break;
        mesh.vertices.push_back(v);
    }
    mesh.subMeshes.resize(2);
    uint8_t b = 0;
    for (size_t n = 0; r.Byte(b); ++n) {
        const uint32_t index = mesh.vertices.empty() ? b : b % (mesh.vertices.size() + 2);
        mesh.subMeshes[(n / 3) % 2].indices.push_back(index);
    }
    for (auto& sub : mesh.subMeshes) sub.indices.resize(sub.indices.size() / 3 * 3);
    // Normals only for meshes whose indices are all in range (what a mesh filter would hold).
    if (count % 2 && mesh.Validate()) mesh.RecalculateNormals();
    engine::MeshSlicer::Slice(mesh, {f[0], f[1], f[2]}, {f[3], f[4], f[5]});
    return 0;
}
