// The exchange-code tables and the choice of a code to hand out.

#include <array>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/stage/GameDate.h"

namespace game {

namespace {

// Table slot = item index - 24, so both lookups share one range: 24 + 15 = 39 is the first index
// outside it.
constexpr int kFirstCodeItem = 24;
constexpr int kCodeItems = 15;

// Skins 24..38, then weapons 24..38. Codes are compared as texts, so leading zeros count.
constexpr std::array<std::string_view, kCodeItems> kSkinCodes{
    "40718", "09263", "73150", "58842", "21907", "66431", "03586", "97214",
    "35079", "82650", "14398", "50927", "76803", "28165", "61549"};
// The array size is fixed, so a list that is too short still compiles and leaves empty entries at
// its end, which an empty code would then match.
constexpr std::array<std::string_view, kCodeItems> kSwordCodes{
    "84026", "17635", "05491", "69372", "32810", "90157", "46283", "71904",
    "23568", "58019", "00742", "39856", "87421", "12673", "64390"};

// The range is tested before the cast, since a negative slot would turn into a huge unsigned one.
// Skin 26 reads slot 2, "73150".
std::string CodeOf(const std::array<std::string_view, kCodeItems>& table, int id) {
    if (id < kFirstCodeItem || id >= kFirstCodeItem + kCodeItems) return {};
    return std::string(table[static_cast<size_t>(id - kFirstCodeItem)]);
}

// "00742" is slot 10 of the sword table and gives 24 + 10 = 34, while "742" gives -1. A sword code
// looked up among the skins also gives -1.
int IndexOf(const std::array<std::string_view, kCodeItems>& table, const std::string& code) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == code) return kFirstCodeItem + static_cast<int>(i);
    return -1;
}

// The list must not be empty, and the draw relies on Range leaving out its upper bound, as the
// size itself is no valid position.
int PickFrom(const std::vector<int>& list) {
    return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

}  // namespace

std::string GameDate::GetExchageCodeForSkinIndex(int id) { return CodeOf(kSkinCodes, id); }
int GameDate::GetSkinIndexForExchageCode(const std::string& exchage_code) { return IndexOf(kSkinCodes, exchage_code); }
std::string GameDate::GetExchageCodeForSwordIndex(int id) { return CodeOf(kSwordCodes, id); }
int GameDate::GetSwordIndexForExchageCode(const std::string& exchage_code) {
    return IndexOf(kSwordCodes, exchage_code);
}

std::string GameDate::GetExchageCode() {
    // Nothing left to hand out: no pick from an empty list.
    if (listExchageSkin.empty() && listExchageWeapon.empty()) return {};
    const int r = engine::Random::Range(0, 100);
    // With both lists filled, 0 to 49 picks a skin and 50 to 99 a weapon. An empty list passes the
    // draw to the other one, so neither pick below meets an empty list.
    if (listExchageSkin.empty() || (!listExchageWeapon.empty() && r >= 50)) {
        const int index = PickFrom(listExchageWeapon);
        std::string code = GetExchageCodeForSwordIndex(index);
        // This happens when the list holds an index outside 24 to 38; the caller then gets "", the
        // same answer as when nothing is left.
        if (code.empty()) engine::Log::Error("code is null weapon_index is " + std::to_string(index));
        return code;
    }
    const int index = PickFrom(listExchageSkin);
    std::string code = GetExchageCodeForSkinIndex(index);
    if (code.empty()) engine::Log::Error("code is null skin_index is " + std::to_string(index));
    return code;
}

}  // namespace game
