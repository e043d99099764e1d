/*
 * Implements the shared registries' resets, the check for items still obtainable by code, the
 * lookup of the current game, and the measuring of a mesh's volume. The volume is a sum of signed
 * tetrahedra, one per triangle, whose sign is dropped only at the end.
 */
#include "game/stage/GameDate.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/geometry/MeshFilter.h"
#include "game/stage/GameState.h"

namespace game {

bool GameDate::CanShowExchageCode() {
    engine::Log::Info("未兑换的皮肤个数：" + std::to_string(listExchageSkin.size()));
    engine::Log::Info("未兑换的武器个数：" + std::to_string(listExchageWeapon.size()));
    return !listExchageSkin.empty() || !listExchageWeapon.empty();
}

GameState* GameDate::CurrentGame() {
    // `gm` only ever holds a GameManager, which is a GameState: the same cast as `gm.Get()`,
    // made without naming the game manager's class.
    return static_cast<GameState*>(engine::ObjectTable::Find(gm.Id()));
}

void GameDate::Reset() {
    isDebug = false;
    exchageCode.clear();
    listExchageSkin.clear();
    listExchageWeapon.clear();
    isOpenBanner = false;
    homeMadeWeaponManager.Reset();
    homeMadeWeapon.Reset();
    homeMadeWeaponChange = false;
    gm.Reset();
}

// The signed parts cancel outside the surface, so the result is independent of where the origin
// lies only for a closed mesh with consistent winding. Taking the absolute value per triangle
// would break that cancelling.
float GameDate::CalculateSumVolume(const engine::Entity* go, engine::vec3 scale) {
    const auto* filter = go ? go->GetComponent<engine::MeshFilter>() : nullptr;
    const engine::Mesh* mesh = filter ? filter->GetMesh() : nullptr;
    if (!mesh) return 0;
    const auto& v = mesh->vertices;
    const size_t n = v.size();
    float sum = 0;
    for (const engine::SubMesh& sub : mesh->subMeshes) {
        // Leftover indices that form no full triangle are ignored: 7 indices give triangles at 0
        // and 3. Adding to t, rather than subtracting from the unsigned size, also keeps an empty
        // list from wrapping.
        for (size_t t = 0; t + 2 < sub.indices.size(); t += 3) {
            const uint32_t i0 = sub.indices[t], i1 = sub.indices[t + 1], i2 = sub.indices[t + 2];
            // A broken index list is the mesh loader's to report; its triangle adds nothing here.
            if (i0 >= n || i1 >= n || i2 >= n) continue;
            sum += CalculateVolume(v[i0], v[i1], v[i2], scale);
        }
    }
    return std::abs(sum);
}

// A sixth of the determinant of the scaled points. The unit points on x, y and z give 1/6 at scale
// 1 and 8/6 at scale 2; swapping two points flips the sign.
float GameDate::CalculateVolume(engine::vec3 pt0, engine::vec3 pt1, engine::vec3 pt2, engine::vec3 scale) {
    const engine::vec3 a = pt0 * scale, b = pt1 * scale, c = pt2 * scale;
    return (-c.x * b.y * a.z + b.x * c.y * a.z + c.x * a.y * b.z - a.x * c.y * b.z - b.x * a.y * c.z +
            a.x * b.y * c.z) /
           6.0f;
}

// Separate from GameDate::Reset: each struct has its own isOpenBanner, and resetting one leaves
// the other as it was.
void GlobalDate::Reset() {
    channel.clear();
    isOpenBanner = false;
}

}  // namespace game
