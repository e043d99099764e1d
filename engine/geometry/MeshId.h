#pragma once
// Identities for meshes, for caches of what is derived from them (the renderer's GPU copy).
// One counter for every kind of mesh, run-time or not, so two ids never collide.

#include <atomic>
#include <cstdint>

namespace engine {

// Never returns the same value twice, and never 0 (0 stands for "no mesh").
inline std::uint64_t NewMeshId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
