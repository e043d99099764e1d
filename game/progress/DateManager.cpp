/*
 * Holds the running values in plain fields and mirrors them to a preference store under fixed
 * keys. LoadDate fills the fields through the Get readers and then replaces out-of-range values;
 * later changes go through the property setters, which update the field first and then call the
 * matching Set writer. Writers for coins, selections and unlocks flush at once, while the level
 * counters and statistics wait in the store for SaveProgress or the next flush. Unlock flags
 * bypass LoadDate and are read on first request into two maps.
 */
#include "game/progress/DateManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/core/Log.h"

namespace game {

using engine::Log;

namespace {
constexpr const char* kWeaponSelect = "weaponSelect";
constexpr const char* kSkinSelect = "skinSelect";
constexpr const char* kMoney = "money";
constexpr const char* kLevel = "lvlV20";
constexpr const char* kNbrGa = "lvlGA";
constexpr const char* kNbrGame = "nbrGame";
constexpr const char* kPallier = "pallier";
constexpr const char* kLevelEnter = "levelEnter";
constexpr const char* kLevelFail = "levelFail";
constexpr const char* kLevelFinish = "levelFinish";

// One key per item, the index appended in decimal: item 7 is stored under "weaponIndice7".
std::string WeaponKey(int i) { return "weaponIndice" + std::to_string(i); }
std::string SkinKey(int i) { return "skinIndice" + std::to_string(i); }

// The types the progress is read with, so that `--pref money=500` stores coins and not an int.
const bool kKeyTypes = [] {
    using T = engine::PreferenceStore::ValueType;
    engine::PreferenceStore::DeclareKeyType(kMoney, T::Float);
    for (const char* key : {kWeaponSelect, kSkinSelect, kLevel, kNbrGa, kNbrGame, kPallier, kLevelEnter, kLevelFail,
                            kLevelFinish})
        engine::PreferenceStore::DeclareKeyType(key, T::Int);
    return true;
}();
}  // namespace

DateManager::DateManager() = default;

DateManager& DateManager::Instance() {
    static DateManager* instance = new DateManager();  // lives until the process ends
    return *instance;
}

DateManager& Progress() { return DateManager::Instance(); }

DateManager::Hooks& DateManager::OnChange() {
    // Built on the first call, so start-up code may fill the hooks before any instance exists.
    static Hooks hooks;  // filled once at start-up, kept across Reset()
    return hooks;
}

engine::PreferenceStore& DateManager::Store() const {
    // Without a store of its own the instance uses the process-wide one; every reader and writer
    // resolves it here on each call, so UseStore takes effect at once.
    return store_ ? *store_ : engine::PreferenceStore::Main();
}

void DateManager::Flush() const { Store().Save(); }

bool DateManager::SaveProgress() { return Store().Save(); }

engine::PreferenceStore::Transaction DateManager::OneSave() const {
    return engine::PreferenceStore::Transaction(Store());
}

int DateManager::AddCounted(int value, int step) {
    // Added in 64 bits so that the sum cannot overflow before it is clamped: 999999998 + 4 gives
    // 1000000002 and is returned as 1000000000.
    const long long sum = static_cast<long long>(value) + step;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), kMaxLevelNumber));
}

void DateManager::UseStore(engine::PreferenceStore* store) { store_ = store; }

void DateManager::Reset() {
    // The assignment below replaces every member, the store pointer included, so the pointer is
    // carried over by hand. The unlock maps end up empty and are read again from that store.
    engine::PreferenceStore* keep = store_;
    *this = DateManager();
    store_ = keep;
}

void DateManager::LoadDate() {
    weaponSelect = GetWeaponSelect();
    skinSelect = GetSkinSelect();
    money = GetMoney();
    level = GetNbrGameGeneralV20();
    nbrGa = GetNbrGA();
    nbrGameInPallier = GetNbrGameInPallier();
    nbrPallier = GetNbrPallier();
    levelEnter = GetTjEnterLevel();
    levelFail = GetTjFailLevel();
    levelFinish = GetTjFinishLevel();
    // An old or damaged save must not point outside the game: such values fall back to the
    // first level or item, in memory only, so the stored record stays as it was found.
    if (level < 0 || level >= kLevelCount) {
        Log::Error("saved level index " + std::to_string(level) + " is outside 0.." + std::to_string(kLevelCount - 1) +
                   "; playing level index 0");
        level = 0;
    }
    // GetMoney has already turned infinities and NaN into a finite number, so the sign is all that
    // is left to check.
    if (money < 0) {
        Log::Error("saved coins " + FormatGeneral(money) + " are below 0; playing with 0 coins");
        money = 0;
    }
    if (skinSelect < 0 || skinSelect >= kItemCount) {
        Log::Error("saved skin " + std::to_string(skinSelect) + " is outside 0.." + std::to_string(kItemCount - 1) +
                   "; using skin 0");
        skinSelect = 0;
    }
    if (weaponSelect < 0 || weaponSelect >= kItemCount) {
        Log::Error("saved weapon " + std::to_string(weaponSelect) + " is outside 0.." +
                   std::to_string(kItemCount - 1) + "; using weapon 0");
        weaponSelect = 0;
    }
    // The counters the advance adds to, and the statistics' level numbers.
    struct Counter {
        // A reference to the member itself, so the loop below corrects the progress directly.
        int& field;
        const char* key;
        int low, high, fallback;
    };
    // Both bounds are inclusive. A saved nbrGame of 4 is above 3 and becomes 0; a saved lvlGA of 0
    // is below 1 and becomes 1. The three statistics may equal kLevelCount, unlike the level
    // index, which must stay below it.
    const Counter counters[] = {
        {nbrGa, kNbrGa, 1, kMaxLevelNumber, 1},        {nbrGameInPallier, kNbrGame, 0, 3, 0},
        {nbrPallier, kPallier, 1, kMaxLevelNumber, 1}, {levelEnter, kLevelEnter, 0, kLevelCount, 0},
        {levelFail, kLevelFail, 0, kLevelCount, 0},    {levelFinish, kLevelFinish, 0, kLevelCount, 0},
    };
    for (const Counter& c : counters)
        if (c.field < c.low || c.field > c.high) {
            // Logged before the fallback is assigned, so the message still shows the rejected
            // value.
            Log::Error(std::string("saved ") + c.key + " " + std::to_string(c.field) + " is outside " +
                       std::to_string(c.low) + ".." + std::to_string(c.high) + "; using " +
                       std::to_string(c.fallback));
            c.field = c.fallback;
        }
}

// ---- properties

void DateManager::WeaponSelect(int v) {
    // The field changes before the writer runs, because the writer calls the change hook and a
    // hook that reads this property must see the new choice.
    weaponSelect = v;
    SetWeaponSelect(v);
}
void DateManager::SkinSelect(int v) {
    skinSelect = v;
    SetSkinSelect(v);
}
void DateManager::Money(float v) {
    money = v;
    SetMoney(v);
}
void DateManager::Level(int v) {
    // Changes memory and the store's pending value only; the disk follows with SaveProgress or the
    // next flush, as for the counters and statistics below.
    level = v;
    SetNbrGameGeneralV20(v);
}
void DateManager::NbrGA(int v) {
    nbrGa = v;
    SetNbrGA(v);
}
void DateManager::NbrGameInPallier(int v) {
    nbrGameInPallier = v;
    SetNbrGameInPallier(v);
}
void DateManager::NbrPallier(int v) {
    nbrPallier = v;
    SetNbrPallier(v);
}
void DateManager::LevelEnter(int v) {
    levelEnter = v;
    SetTjEnterLevel(v);
}
void DateManager::LevelFail(int v) {
    levelFail = v;
    SetTjFailLevel(v);
}
void DateManager::LevelFinish(int v) {
    levelFinish = v;
    SetTjFinishLevel(v);
}

// ---- readers

int DateManager::GetWeaponSelect() const { return Store().GetInt(kWeaponSelect, 0); }
int DateManager::GetSkinSelect() const { return Store().GetInt(kSkinSelect, 0); }
float DateManager::GetMoney() const {
    // NaN as the default marks "no float found", which 0 could not do, since 0 is a valid total.
    // The integer is then tried, and with neither present the total is 0.
    const float m = Store().GetFloat(kMoney, std::numeric_limits<float>::quiet_NaN());
    // A whole number of coins written as an integer (a tool's or the command line's
    // "--pref money=1000") is still the coin total.
    if (std::isnan(m)) return static_cast<float>(Store().GetInt(kMoney, 0));
    return std::isfinite(m) ? m : 0.0f;  // a damaged record must not poison every price test
}
int DateManager::GetNbrGameGeneralV20() const { return Store().GetInt(kLevel, 0); }
// A missing key reads as 1, the lowest value LoadDate accepts for this counter, so a new player's
// record raises no error; pallier does the same.
int DateManager::GetNbrGA() const { return Store().GetInt(kNbrGa, 1); }
int DateManager::GetNbrGameInPallier() const { return Store().GetInt(kNbrGame, 0); }
int DateManager::GetNbrPallier() const { return Store().GetInt(kPallier, 1); }
int DateManager::GetTjEnterLevel() const { return Store().GetInt(kLevelEnter, 0); }
int DateManager::GetTjFailLevel() const { return Store().GetInt(kLevelFail, 0); }
int DateManager::GetTjFinishLevel() const { return Store().GetInt(kLevelFinish, 0); }
int DateManager::GetValueOfWeapon(int weaponIndice) const { return Store().GetInt(WeaponKey(weaponIndice), 0); }
int DateManager::GetValueOfSkin(int skinIndice) const { return Store().GetInt(SkinKey(skinIndice), 0); }

// ---- writers

void DateManager::SetWeaponSelect(int v) {
    Store().SetInt(kWeaponSelect, v);
    Store().DeleteKey(kDrawnWeaponKey);  // the choice ends the drawn weapon: in the same save
    Flush();  // the player saw the choice made: a killed app must keep it
    // An empty std::function throws when called, hence the test before each hook.
    if (OnChange().weaponSelected) OnChange().weaponSelected();
}

void DateManager::SetSkinSelect(int v) {
    Store().SetInt(kSkinSelect, v);
    Flush();
    // `v` is captured by copy, so the message stays right even if the callback runs after this
    // function has returned.
    Store().AfterSave([v] { Log::Info("设置选中的皮肤：" + std::to_string(v)); });
    if (OnChange().skinSelected) OnChange().skinSelected();
}

void DateManager::SetMoney(float v) {
    Store().SetFloat(kMoney, v);
    // The new total is passed along because SetMoney called directly leaves the `money` field at
    // its old value.
    if (OnChange().moneyChanged) OnChange().moneyChanged(v);
    Flush();
}

// No flush of its own: the level moves with lvlGA, nbrGame and pallier, and saving it alone would
// let a kill keep a level index that no longer matches the level number. The advance saves all.
void DateManager::SetNbrGameGeneralV20(int v) { Store().SetInt(kLevel, v); }
void DateManager::SetNbrGA(int v) { Store().SetInt(kNbrGa, v); }
void DateManager::SetNbrGameInPallier(int v) { Store().SetInt(kNbrGame, v); }
void DateManager::SetNbrPallier(int v) { Store().SetInt(kPallier, v); }
void DateManager::SetTjEnterLevel(int v) { Store().SetInt(kLevelEnter, v); }
void DateManager::SetTjFailLevel(int v) { Store().SetInt(kLevelFail, v); }
void DateManager::SetTjFinishLevel(int v) { Store().SetInt(kLevelFinish, v); }

// Leaves the cached flag alone: once an index has been asked for, a change made here does not show
// in GetValueOfWeaponIndex. SetValueOfWeaponIndex updates both.
void DateManager::SetValueOfWeapon(int weaponIndice, int value) {
    Store().SetInt(WeaponKey(weaponIndice), value);
    Flush();
}

void DateManager::SetValueOfSkin(int skinIndice, int value) {
    Store().SetInt(SkinKey(skinIndice), value);
    Flush();
}

// ---- unlock flags

bool DateManager::GetValueOfWeaponIndex(int index) {
    auto it = valueOfWeapon.find(index);
    // The first request reads the store and remembers the answer, a locked item included. Only a
    // stored 1 counts as unlocked; a missing key reads 0 and gives false.
    if (it == valueOfWeapon.end()) it = valueOfWeapon.emplace(index, GetValueOfWeapon(index) == 1).first;
    return it->second;
}

bool DateManager::GetValueOfSkinIndex(int index) {
    auto it = valueOfSkin.find(index);
    if (it == valueOfSkin.end()) it = valueOfSkin.emplace(index, GetValueOfSkin(index) == 1).first;
    return it->second;
}

void DateManager::SetValueOfWeaponIndex(int index, int value) {
    // The cache keeps the same test the reader applies, while the store receives the raw number: a
    // value of 2 is stored as 2 and is false both now and after a restart.
    valueOfWeapon[index] = value == 1;
    SetValueOfWeapon(index, value);
}

void DateManager::SetValueOfSkinIndex(int index, int value) {
    valueOfSkin[index] = value == 1;
    SetValueOfSkin(index, value);
}

std::string DateManager::FormatGeneral(float value) {
    char buf[32];
    // Trailing zeros are dropped and larger totals switch to an exponent: 1500 gives "1500",
    // 1234567 gives "1234567" and 12345678 gives "1.234568E+07". The longest result fits the
    // buffer easily.
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
    return buf;
}

}  // namespace game
