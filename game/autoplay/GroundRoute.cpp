#include "game/autoplay/GroundRoute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <unordered_map>
#include <vector>

namespace game {

using engine::vec3;

namespace {
constexpr float kCell = 0.5f;      // the grid the way round is searched on
constexpr float kRoom = 0.5f;      // ground kept either side of the body
constexpr float kReach = 26.f;     // how far beyond the two ends the way round may go
constexpr int kMostCells = 60000;  // a search bounded whatever the level

bool Stand(const vec3& p, const GroundRoute::Standable& standable) {
    for (const vec3& d : {vec3(0), vec3(kRoom, 0, 0), vec3(-kRoom, 0, 0), vec3(0, 0, kRoom), vec3(0, 0, -kRoom)})
        if (!standable(p + d)) return false;
    return true;
}
}  // namespace

bool GroundRoute::Clear(const vec3& from, const vec3& to, const Standable& standable) {
    const vec3 d(to.x - from.x, 0, to.z - from.z);
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    const int steps = std::max(1, int(std::ceil(length / 0.25f)));
    for (int i = 1; i <= steps; ++i) {
        const vec3 p = from + d * (float(i) / float(steps));
        if (!Stand(vec3(p.x, from.y, p.z), standable)) return false;
    }
    return true;
}

vec3 GroundRoute::Toward(const vec3& from, const vec3& to, const Standable& standable) {
    if (!standable || Clear(from, to, standable)) return to;
    const float x0 = std::min(from.x, to.x) - kReach, z0 = std::min(from.z, to.z) - kReach;
    const int nx = int((std::max(from.x, to.x) + kReach - x0) / kCell) + 1;
    const int nz = int((std::max(from.z, to.z) + kReach - z0) / kCell) + 1;
    auto centre = [&](int i, int k) { return vec3(x0 + (float(i) + 0.5f) * kCell, from.y, z0 + (float(k) + 0.5f) * kCell); };
    auto index = [&](int i, int k) { return std::int64_t(k) * nx + i; };
    const int si = int((from.x - x0) / kCell), sk = int((from.z - z0) / kCell);
    const int gi = int((to.x - x0) / kCell), gk = int((to.z - z0) / kCell);
    // Breadth first from the player; the target's own cell counts as reached when any cell
    // within a step of it is (an enemy may stand at the ground's very edge).
    std::unordered_map<std::int64_t, std::int64_t> came;
    std::queue<std::pair<int, int>> todo;
    came[index(si, sk)] = -1;
    todo.push({si, sk});
    std::int64_t goal = -1;
    while (!todo.empty() && int(came.size()) < kMostCells) {
        const auto [i, k] = todo.front();
        todo.pop();
        if (std::abs(i - gi) <= 2 && std::abs(k - gk) <= 2) {
            goal = index(i, k);
            break;
        }
        for (const auto& [di, dk] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}) {
            const int a = i + di, b = k + dk;
            if (a < 0 || b < 0 || a >= nx || b >= nz || came.count(index(a, b))) continue;
            if (!Stand(centre(a, b), standable)) continue;
            came[index(a, b)] = index(i, k);
            todo.push({a, b});
        }
    }
    if (goal < 0) return to;
    std::vector<vec3> way;
    for (std::int64_t c = goal; c >= 0; c = came[c]) way.push_back(centre(int(c % nx), int(c / nx)));
    // The way runs from the goal back to the player: the first of its points (the farthest along)
    // that the player walks to straight is where it heads now.
    for (const vec3& p : way)
        if (Clear(from, p, standable)) return vec3(p.x, to.y, p.z);
    return way.size() > 1 ? vec3(way[way.size() - 2].x, to.y, way[way.size() - 2].z) : to;
}

}  // namespace game
