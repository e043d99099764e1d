#pragma once
// The player's progress in memory: coins, level counters, selections and unlock flags. Every
// change made through a property is written to the preference store at once; coins, selections
// and unlocks also flush the store to disk. A player action that touches several keys (a level
// advance, a purchase: coins, unlock flag and selection) holds OneSave() while it makes its
// changes: the whole action reaches the disk in one transaction and a killed app never keeps half
// of it. One shared instance outlives every scene reload.

#include <functional>
#include <map>
#include <string>

#include "engine/platform/PreferenceStore.h"

namespace game {

class DateManager {
public:
    static DateManager& Instance();

    // Fills the fields from the store (the unlock caches stay as they are).
    void LoadDate();
    // Writes every change not yet on disk (level counters, statistics, selections, coins) in one
    // transaction. False when the store could not save (it logged why).
    bool SaveProgress();
    // One player action, one save: every flush made while the returned scope lives (coins, an
    // unlock flag, the selection) is written together when it ends, so a kill keeps the state
    // before the action or the state after it, never a part.
    [[nodiscard]] engine::PreferenceStore::Transaction OneSave() const;

    // ---- properties: the field, and on set the field plus its store writer
    int WeaponSelect() const { return weaponSelect; }
    void WeaponSelect(int v);
    int SkinSelect() const { return skinSelect; }
    void SkinSelect(int v);
    float Money() const { return money; }
    void Money(float v);
    int Level() const { return level; }
    void Level(int v);
    int NbrGA() const { return nbrGa; }
    void NbrGA(int v);
    int NbrGameInPallier() const { return nbrGameInPallier; }
    void NbrGameInPallier(int v);
    int NbrPallier() const { return nbrPallier; }
    void NbrPallier(int v);
    int LevelEnter() const { return levelEnter; }
    void LevelEnter(int v);
    int LevelFail() const { return levelFail; }
    void LevelFail(int v);
    int LevelFinish() const { return levelFinish; }
    void LevelFinish(int v);

    // ---- store readers (the fields are left alone)
    int GetWeaponSelect() const;
    int GetSkinSelect() const;
    float GetMoney() const;
    int GetNbrGameGeneralV20() const;
    int GetNbrGA() const;
    int GetNbrGameInPallier() const;
    int GetNbrPallier() const;
    int GetTjEnterLevel() const;
    int GetTjFailLevel() const;
    int GetTjFinishLevel() const;
    int GetValueOfWeapon(int weaponIndice) const;
    int GetValueOfSkin(int skinIndice) const;

    // ---- store writers (the fields are left alone)
    void SetWeaponSelect(int v);
    void SetSkinSelect(int v);
    void SetMoney(float v);
    void SetNbrGameGeneralV20(int v);
    void SetNbrGA(int v);
    void SetNbrGameInPallier(int v);
    void SetNbrPallier(int v);
    void SetTjEnterLevel(int v);
    void SetTjFailLevel(int v);
    void SetTjFinishLevel(int v);
    void SetValueOfWeapon(int weaponIndice, int value);
    void SetValueOfSkin(int skinIndice, int value);

    // ---- unlock flags, cached for the life of the process
    bool GetValueOfWeaponIndex(int index);
    bool GetValueOfSkinIndex(int index);
    void SetValueOfWeaponIndex(int index, int value);
    void SetValueOfSkinIndex(int index, int value);

    // What the scenes do when the progress changes under them. The progress is a layer below the
    // scenes and never calls them: the game fills these once at start-up (game/core/GameBoot.cpp).
    // Each runs after the change is stored; an empty one is skipped.
    struct Hooks {
        std::function<void()> weaponSelected;     // a catalogue weapon was chosen
        std::function<void()> skinSelected;       // a skin was chosen
        std::function<void(float)> moneyChanged;  // the coin total changed (before the flush)
    };
    static Hooks& OnChange();

    // The coin total as the labels show it: up to seven significant digits, no separators.
    static std::string FormatGeneral(float value);

    // Tests run against their own store; the game uses the process-wide one.
    void UseStore(engine::PreferenceStore* store);
    // Back to a freshly constructed instance (tests).
    void Reset();

    int weaponSelect = 0;
    int skinSelect = 0;
    float money = 0;
    int level = 0;
    int nbrGa = 0;
    int nbrGameInPallier = 0;
    int nbrPallier = 0;
    int levelEnter = 0;
    int levelFail = 0;
    int levelFinish = 0;
    std::map<int, bool> valueOfWeapon;
    std::map<int, bool> valueOfSkin;

    // The key of the drawn weapon (game/drawing/DrawnWeaponStore.h): choosing a catalogue weapon
    // removes it in the same save.
    static constexpr const char* kDrawnWeaponKey = "drawnWeapon";

    static constexpr int kLevelCount = 188;
    static constexpr int kItemCount = 40;
    // The highest running level number a save may hold: far beyond any play, with room left for
    // the advance's additions (a group start grows by 4), so no counter can overflow.
    static constexpr int kMaxLevelNumber = 1000000000;
    // `value` + `step` with the sum held at `kMaxLevelNumber`.
    static int AddCounted(int value, int step);

    // The store the record lives in (tests give one of their own); keys of other parts share it.
    engine::PreferenceStore& Store() const;

private:
    DateManager();
    void Flush() const;
    engine::PreferenceStore* store_ = nullptr;
};

// The one way the game's pieces reach the player's progress: every component, panel and
// system of the game asks here, never `DateManager::Instance()` itself, so the record has one
// point of access (and one place to hand another record to, should a piece ever need it).
// Writes made through it keep the record's rule: a player action holds `OneSave()` for the
// whole action.
DateManager& Progress();

}  // namespace game
