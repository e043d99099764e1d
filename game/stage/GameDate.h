#pragma once
// The two process-wide registries that components of different scenes and templates share.

#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace game {

class GameManager;
class GameState;
class RopeSolver;

// The game registry.
struct GameDate {
    static inline bool isDebug = false;
    static inline std::string exchageCode;
    static inline std::vector<int> listExchageSkin;
    static inline std::vector<int> listExchageWeapon;
    static inline bool isOpenBanner = false;
    static inline engine::Ref<RopeSolver> homeMadeWeaponManager;
    static inline engine::Ref<engine::Entity> homeMadeWeapon;
    static inline bool homeMadeWeaponChange = false;
    static inline engine::Ref<GameManager> gm;
    // The game manager of `gm` as the actors see it (GameState), or null: the actors sit below
    // the game manager's class and read the same registration.
    static GameState* CurrentGame();

    // Whether any skin or weapon can still be obtained by exchange code; logs both counts.
    static bool CanShowExchageCode();

    // The exchange-code tables (game/stage/ExchageCodes.cpp): one five-digit code per skin and per
    // weapon of indices 24 to 38, every code distinct across both tables. The code of an index
    // outside 24..38 is ""; a text that is no code of the table gives -1 (exact comparison: no
    // trimming).
    static std::string GetExchageCodeForSkinIndex(int id);
    static int GetSkinIndexForExchageCode(const std::string& exchage_code);
    static std::string GetExchageCodeForSwordIndex(int id);
    static int GetSwordIndexForExchageCode(const std::string& exchage_code);
    // The code of an item still obtainable, drawn at random from listExchageSkin and
    // listExchageWeapon (even odds while both have entries); "" when both are empty.
    static std::string GetExchageCode();
    // Start values of a new process (tests).
    static void Reset();

    // Enclosed volume, in cubic world units, of the mesh on `go`'s mesh filter with its vertices
    // scaled by `scale`: the sum of the origin tetrahedra of every triangle, made positive so the
    // winding does not matter. 0 without a mesh.
    static float CalculateSumVolume(const engine::Entity* go, engine::vec3 scale);
    // Signed volume of the tetrahedron spanned by the origin and the three scaled points.
    static float CalculateVolume(engine::vec3 pt0, engine::vec3 pt1, engine::vec3 pt2, engine::vec3 scale);
};

// Global flags.
struct GlobalDate {
    static inline std::string channel;
    static inline bool isOpenBanner = false;
    static void Reset();
};

}  // namespace game
