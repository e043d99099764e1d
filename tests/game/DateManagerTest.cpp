/*
 * Checks the saved progress record against a preference store in a temporary directory. Tests
 * write through the record's properties or plant raw values in the store, then read back the
 * fields, the in-memory store, or a second store opened on the same directory, which shows only
 * what was flushed. The record is a single shared instance, so the fixture hands it the store and
 * resets it before a test and detaches it afterwards. Planted values reach the fields through
 * LoadDate, which must run after planting. Table tests repeat the fixture's setup and teardown for
 * each row.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "game/core/GameManager.h"
#include "game/progress/DateManager.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// A store on disk of its own, so "flushed" can be told from "only in memory".
class DateManagerTest : public ::testing::Test {
protected:
    // Also called by hand from the table tests, so it must work on a fixture that is already set
    // up. The directory name joins process id and test name, which keeps parallel runs apart, and
    // clearing it first removes what an earlier run or row left. The store has to be open before
    // the record is pointed at it.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("stillcut-dm-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        ASSERT_TRUE(store.Open(dir.string()));
        dm().UseStore(&store);
        dm().Reset();
    }
    void TearDown() override {
        // The record outlives the fixture, so it must let go of the store member before that is
        // destroyed. After a table test this runs once more on an already detached record.
        dm().UseStore(nullptr);
        dm().Reset();
        fs::remove_all(dir);
    }
    DateManager& dm() { return DateManager::Instance(); }
    // What a fresh process would read from disk.
    std::unique_ptr<engine::PreferenceStore> Reopen() {
        // A separate store object shares no memory with the fixture's one, so a key that was set
        // but not flushed is missing here.
        auto s = std::make_unique<engine::PreferenceStore>();
        EXPECT_TRUE(s->Open(dir.string()));
        return s;
    }
    fs::path dir;
    engine::PreferenceStore store;
};

TEST_F(DateManagerTest, FreshInstallLoadsDefaults) {
    dm().LoadDate();
    EXPECT_EQ(dm().level, 0);
    EXPECT_EQ(dm().nbrGa, 1);
    EXPECT_EQ(dm().nbrPallier, 1);
    EXPECT_EQ(dm().nbrGameInPallier, 0);
    EXPECT_EQ(dm().money, 0);
    EXPECT_EQ(dm().skinSelect, 0);
    EXPECT_EQ(dm().weaponSelect, 0);
    for (int i = 0; i < DateManager::kItemCount; ++i) {
        EXPECT_FALSE(dm().GetValueOfSkinIndex(i));
        EXPECT_FALSE(dm().GetValueOfWeaponIndex(i));
    }
}

TEST_F(DateManagerTest, PropertiesWriteTheirKeysAndOnlySomeFlush) {
    struct Case {
        const char* key;
        std::function<void()> set;
        bool flushed;
    };
    const std::vector<Case> cases = {
        {"money", [&] { dm().Money(250); }, true},
        {"lvlV20", [&] { dm().Level(188); }, false},  // saved with the rest of the advance
        {"lvlGA", [&] { dm().NbrGA(9); }, false},
        {"nbrGame", [&] { dm().NbrGameInPallier(2); }, false},
        {"pallier", [&] { dm().NbrPallier(5); }, false},
        {"levelEnter", [&] { dm().LevelEnter(3); }, false},
        {"levelFail", [&] { dm().LevelFail(3); }, false},
        {"levelFinish", [&] { dm().LevelFinish(3); }, false},
        {"skinSelect", [&] { dm().SkinSelect(4); }, true},
        {"weaponSelect", [&] { dm().WeaponSelect(6); }, true},
        {"skinIndice7", [&] { dm().SetValueOfSkinIndex(7, 1); }, true},
        {"weaponIndice3", [&] { dm().SetValueOfWeaponIndex(3, 1); }, true},
    };
    for (const Case& c : cases) {
        // Starts each row on an emptied directory, so a flush made by an earlier row cannot carry
        // this row's key to disk.
        SetUp();
        c.set();
        EXPECT_TRUE(store.HasKey(c.key)) << c.key << " must reach the store at once";
        EXPECT_EQ(Reopen()->HasKey(c.key), c.flushed) << c.key;
        TearDown();
    }
}

TEST_F(DateManagerTest, SaveProgressWritesTheWholeRecordInOneGo) {
    dm().Level(12);
    dm().NbrGA(13);
    dm().NbrGameInPallier(3);
    dm().NbrPallier(9);
    dm().LevelFinish(13);
    EXPECT_FALSE(Reopen()->HasKey("lvlV20")) << "nothing of the advance reaches the disk before the save";
    EXPECT_TRUE(dm().SaveProgress());
    auto disk = Reopen();
    EXPECT_EQ(disk->GetInt("lvlV20"), 12);
    EXPECT_EQ(disk->GetInt("lvlGA"), 13);
    EXPECT_EQ(disk->GetInt("nbrGame"), 3);
    EXPECT_EQ(disk->GetInt("pallier"), 9);
    EXPECT_EQ(disk->GetInt("levelFinish"), 13);
    EXPECT_FALSE(store.HasUnsavedChanges());
}

TEST_F(DateManagerTest, LevelIsStoredUnwrappedAndPropertiesKeepFieldsInStep) {
    dm().Level(188);
    // The fallback of -1 differs from 188, so a key that was not written cannot pass.
    EXPECT_EQ(store.GetInt("lvlV20", -1), 188);
    EXPECT_EQ(dm().Level(), 188);
    dm().Money(12.5f);
    EXPECT_FLOAT_EQ(dm().GetMoney(), 12.5f);
    // Writers leave the fields alone.
    dm().SetNbrGA(40);
    // GetNbrGA sees the 40 that SetNbrGA wrote, while NbrGA() answers from the field, which only
    // the property setter or a load brings into step.
    EXPECT_EQ(dm().GetNbrGA(), 40);
    EXPECT_NE(dm().NbrGA(), 40);
}

TEST_F(DateManagerTest, UnlockFlagsAreCachedAndOnlyOneMeansUnlocked) {
    store.SetInt("skinIndice2", 2);
    store.SetInt("skinIndice5", 1);
    // These first reads fill the cache, so they must come before the store is changed below. The
    // stored 2 counts as locked: the flag is compared with 1, not with zero.
    EXPECT_FALSE(dm().GetValueOfSkinIndex(2));
    EXPECT_TRUE(dm().GetValueOfSkinIndex(5));
    // A change made behind the progress store's back is not seen until the next start.
    store.SetInt("skinIndice2", 1);
    store.SetInt("skinIndice5", 0);
    EXPECT_FALSE(dm().GetValueOfSkinIndex(2));
    EXPECT_TRUE(dm().GetValueOfSkinIndex(5));
    dm().SetValueOfSkinIndex(2, 1);
    EXPECT_TRUE(dm().GetValueOfSkinIndex(2));
    EXPECT_EQ(dm().GetValueOfSkin(2), 1);
}

TEST_F(DateManagerTest, DamagedValuesFallBackWithAnError) {
    struct Case {
        const char* key;
        int value;
        const char* error;
    };
    // Each row damages one key and leaves the others absent, so all three fields are expected at 0
    // whichever row runs.
    const Case cases[] = {
        {"lvlV20", 500, "saved level index 500"},
        {"lvlV20", -3, "saved level index -3"},
        {"skinSelect", 40, "saved skin 40"},
        {"weaponSelect", -1, "saved weapon -1"},
    };
    for (const Case& c : cases) {
        SetUp();
        store.SetInt(c.key, c.value);
        // Made anew for each row and before the load, so an error logged for an earlier row cannot
        // satisfy this one.
        engine::LogCapture cap;
        dm().LoadDate();
        EXPECT_TRUE(cap.ContainsError(c.error)) << c.key;
        EXPECT_EQ(dm().level, 0);
        EXPECT_EQ(dm().skinSelect, 0);
        EXPECT_EQ(dm().weaponSelect, 0);
        EXPECT_EQ(store.GetInt(c.key, 0), c.value) << "the record itself is left as found";
        TearDown();
    }
}

TEST_F(DateManagerTest, CountersOutsideTheirRangeFallBackWithAnErrorAndStayStored) {
    struct Case {
        const char* key;
        int value;
        // A pointer to member lets one loop check a different field for each row, read below as
        // dm().*c.field.
        int DateManager::*field;
        int expected;  // what the field plays with
        bool error;
    };
    constexpr int kMax = DateManager::kMaxLevelNumber;
    const Case cases[] = {
        {"lvlGA", 2147483647, &DateManager::nbrGa, 1, true},
        {"lvlGA", 0, &DateManager::nbrGa, 1, true},
        {"lvlGA", kMax, &DateManager::nbrGa, kMax, false},
        {"nbrGame", 4, &DateManager::nbrGameInPallier, 0, true},
        {"nbrGame", -1, &DateManager::nbrGameInPallier, 0, true},
        {"nbrGame", 3, &DateManager::nbrGameInPallier, 3, false},
        {"pallier", -2147483647 - 1, &DateManager::nbrPallier, 1, true},
        {"pallier", kMax + 1, &DateManager::nbrPallier, 1, true},
        {"levelEnter", 189, &DateManager::levelEnter, 0, true},
        {"levelFail", -5, &DateManager::levelFail, 0, true},
        {"levelFinish", 188, &DateManager::levelFinish, 188, false},
    };
    for (const Case& c : cases) {
        SetUp();
        store.SetInt(c.key, c.value);
        engine::LogCapture cap;
        dm().LoadDate();
        EXPECT_EQ(dm().*c.field, c.expected) << c.key << " " << c.value;
        // Compared with the row's flag rather than just expected, so values at the edge of the
        // range, such as nbrGame 3, must also load without an error.
        EXPECT_EQ(
            cap.ContainsError(std::string("saved ") + c.key + " " + std::to_string(c.value) + " is outside"),
            c.error)
            << c.key << " " << c.value;
        EXPECT_EQ(store.GetInt(c.key, 0), c.value) << "the record itself is left as found";
        TearDown();
    }
}

TEST_F(DateManagerTest, TheAdvanceHoldsItsCountersAtTheTopInsteadOfOverflowing) {
    constexpr int kMax = DateManager::kMaxLevelNumber;
    // Only the top is clamped: kMax - 1 plus 4 gives kMax, and the largest int plus 1 gives kMax
    // without wrapping. The smallest int plus 1 stays the plain sum.
    const struct {
        int value, step, sum;
    } sums[] = {{kMax, 1, kMax},
                {kMax - 1, 4, kMax},
                {2147483647, 1, kMax},
                {5, 4, 9},
                {-2147483647 - 1, 1, -2147483647}};
    for (const auto& c : sums)
        EXPECT_EQ(DateManager::AddCounted(c.value, c.step), c.sum) << c.value << "+" << c.step;

    store.SetInt("lvlGA", kMax);
    store.SetInt("pallier", kMax);
    store.SetInt("nbrGame", 3);
    dm().LoadDate();
    // With nbrGame at its top value of 3, this advance rolls it over to 0 and would raise pallier,
    // which is already at kMax and stays there. The level goes from its default 0 to 1.
    GameManager::AdvanceProgress();
    auto disk = Reopen();
    EXPECT_EQ(disk->GetInt("lvlGA"), kMax);
    EXPECT_EQ(disk->GetInt("pallier"), kMax);
    EXPECT_EQ(disk->GetInt("nbrGame"), 0);
    EXPECT_EQ(disk->GetInt("lvlV20"), 1);
}

TEST_F(DateManagerTest, OneSaveWritesEveryFlushOfItsActionTogether) {
    {
        // The guard must be a named variable: it holds back the flushes until the block closes,
        // whereas an unnamed temporary would end on this line.
        const auto save = dm().OneSave();
        dm().Money(0);
        dm().SetValueOfSkinIndex(7, 1);
        EXPECT_FALSE(Reopen()->HasKey("money")) << "not before the action is whole";
        dm().SkinSelect(7);
    }
    auto disk = Reopen();
    // Falls back to -1 so that a stored 0 can be told from a missing key.
    EXPECT_EQ(disk->GetFloat("money", -1), 0);
    EXPECT_EQ(disk->GetInt("skinIndice7"), 1);
    EXPECT_EQ(disk->GetInt("skinSelect"), 7);
}

// The game's pieces reach the record through Progress(): it must be the one record, on the store
// the run handed it, so a purchase made there is what a reload and every other piece see.
TEST_F(DateManagerTest, ThePiecesAccessIsTheOneRecordOnTheHandedStore) {
    {
        const auto save = Progress().OneSave();
        Progress().Money(75);
        Progress().SkinSelect(3);
        EXPECT_FALSE(Reopen()->HasKey("money")) << "still one action";
    }
    EXPECT_EQ(&Progress(), &dm());
    EXPECT_EQ(&Progress().Store(), &store);
    EXPECT_EQ(dm().money, 75);
    EXPECT_EQ(dm().skinSelect, 3);
    auto disk = Reopen();
    EXPECT_EQ(disk->GetFloat("money", -1), 75);
    EXPECT_EQ(disk->GetInt("skinSelect"), 3);
}

TEST_F(DateManagerTest, NonFiniteMoneyReadsAsZero) {
    store.SetFloat("money", std::numeric_limits<float>::infinity());
    dm().LoadDate();
    EXPECT_EQ(dm().money, 0);
}

TEST_F(DateManagerTest, NegativeCoinsReadAsZeroWithAnErrorAndStayStored) {
    for (float stored : {-1e30f, -1.0f}) {
        SetUp();
        store.SetFloat("money", stored);
        engine::LogCapture cap;
        dm().LoadDate();
        EXPECT_EQ(dm().money, 0) << stored;
        // The expected text uses the record's own formatter, so large values such as -1e30 match
        // in exponent form.
        EXPECT_TRUE(cap.ContainsError("saved coins " + DateManager::FormatGeneral(stored) + " are below 0"));
        EXPECT_EQ(store.GetFloat("money"), stored) << "the record itself is left as found";
        TearDown();
    }
}

TEST_F(DateManagerTest, SkinSelectionIsLogged) {
    engine::LogCapture cap;
    dm().SkinSelect(7);
    EXPECT_TRUE(cap.Contains("设置选中的皮肤：7"));
}

TEST(DateManagerFormat, GeneralNumberFormat) {
    EXPECT_EQ(DateManager::FormatGeneral(1250), "1250");
    EXPECT_EQ(DateManager::FormatGeneral(12.5f), "12.5");
    EXPECT_EQ(DateManager::FormatGeneral(0), "0");
    // Seven significant digits are kept, so 1.2345678 rounds to 1.234568, and the exponent has a
    // sign and at least two digits.
    EXPECT_EQ(DateManager::FormatGeneral(12345678), "1.234568E+07");
}

}  // namespace
}  // namespace game
