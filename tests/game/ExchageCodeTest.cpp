// The exchange-code tables and the pick of a code to hand out.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/stage/GameDate.h"

namespace game {
namespace {

// GameDate keeps its lists in static state that outlives a test, so it is reset on both sides of
// each one. The fixed seed makes the random picks repeat from run to run.
class ExchageCode : public ::testing::Test {
protected:
    void SetUp() override {
        GameDate::Reset();
        engine::Random::InitState(7);
    }
    void TearDown() override { GameDate::Reset(); }
};

TEST_F(ExchageCode, EveryCodeItemHasOneFiveDigitCodeAndNoCodeRepeats) {
    // Shared by both tables, so a skin code that equals a sword code fails as well.
    std::set<std::string> seen;
    for (int id = 24; id <= 38; ++id) {
        for (bool sword : {false, true}) {
            SCOPED_TRACE((sword ? "sword " : "skin ") + std::to_string(id));
            const std::string code =
                sword ? GameDate::GetExchageCodeForSwordIndex(id) : GameDate::GetExchageCodeForSkinIndex(id);
            ASSERT_EQ(code.size(), 5u);
            for (char c : code) EXPECT_TRUE(c >= '0' && c <= '9');
            EXPECT_TRUE(seen.insert(code).second) << code << " is used twice";
            // Each code finds its own item, and only in its own table.
            EXPECT_EQ(sword ? GameDate::GetSwordIndexForExchageCode(code) : GameDate::GetSkinIndexForExchageCode(code),
                      id);
            EXPECT_EQ(sword ? GameDate::GetSkinIndexForExchageCode(code) : GameDate::GetSwordIndexForExchageCode(code),
                      -1);
        }
    }
    // Ids 24 to 38 are 15 items, and two tables of 15 make 30 codes.
    EXPECT_EQ(seen.size(), 30u);
}

TEST_F(ExchageCode, IndicesOutsideTheCodeRangeHaveNoCodeAndNearMissesFindNothing) {
    // 23 and 39 sit right next to the valid range of 24 to 38 and catch a bound that is off by
    // one.
    for (int id : {-1, 0, 23, 39, 40}) {
        EXPECT_EQ(GameDate::GetExchageCodeForSkinIndex(id), "") << id;
        EXPECT_EQ(GameDate::GetExchageCodeForSwordIndex(id), "") << id;
    }
    const std::string code = GameDate::GetExchageCodeForSkinIndex(30);
    // `leading` starts as one space and gets the code appended, `trailing` ends in a space, and
    // `longer` has a sixth digit. The lookup must match the whole text, without trimming or
    // accepting a prefix.
    std::string leading(" "), trailing(code), longer(code);
    leading.append(code);
    trailing.push_back(' ');
    longer.push_back('0');
    for (const std::string& text : {leading, trailing, code.substr(0, 4), longer, std::string(), std::string("abcde")}) {
        EXPECT_EQ(GameDate::GetSkinIndexForExchageCode(text), -1) << "'" << text << "'";
        EXPECT_EQ(GameDate::GetSwordIndexForExchageCode(text), -1) << "'" << text << "'";
    }
}

TEST_F(ExchageCode, PickComesFromTheListsThatStillHoldItems) {
    struct Case {
        const char* name;
        std::vector<int> skins, swords;
        bool expectSkin, expectSword;
    };
    const Case cases[] = {
        {"only weapons left", {}, {25, 31}, false, true},
        {"only skins left", {24, 38}, {}, true, false},
        {"both", {30}, {27}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameDate::listExchageSkin = c.skins;
        GameDate::listExchageWeapon = c.swords;
        int skins = 0, swords = 0;
        // The lists hold one or two items, so 200 successful draws also show that a pick does not
        // use up its item.
        for (int i = 0; i < 200; ++i) {
            const std::string code = GameDate::GetExchageCode();
            const int s = GameDate::GetSkinIndexForExchageCode(code), w = GameDate::GetSwordIndexForExchageCode(code);
            // An unknown code gives -1 from both tables, while a real one is found in exactly one
            // of them.
            ASSERT_TRUE(s >= 0 || w >= 0) << "'" << code << "' is no code";
            if (s >= 0) {
                ++skins;
                EXPECT_NE(std::find(c.skins.begin(), c.skins.end(), s), c.skins.end()) << s;
            }
            if (w >= 0) {
                ++swords;
                EXPECT_NE(std::find(c.swords.begin(), c.swords.end(), w), c.swords.end()) << w;
            }
        }
        EXPECT_EQ(skins > 0, c.expectSkin);
        EXPECT_EQ(swords > 0, c.expectSword);
        if (c.expectSkin && c.expectSword) {
            // Even odds: far from either end over 200 draws.
            EXPECT_GT(skins, 60);
            EXPECT_GT(swords, 60);
        }
    }
}

TEST_F(ExchageCode, NothingLeftGivesNoCodeAndAListedIndexWithoutCodeIsReported) {
    // SetUp's reset leaves both lists empty, so there is nothing to pick from.
    EXPECT_EQ(GameDate::GetExchageCode(), "");
    engine::LogCapture log;
    GameDate::listExchageSkin = {39};
    EXPECT_EQ(GameDate::GetExchageCode(), "");
    EXPECT_TRUE(log.ContainsError("code is null skin_index is 39"));
    // The skin list is emptied first, so that the next pick can only come from the weapons. Index
    // 5, like 39 before it, lies outside 24 to 38 and has no code.
    GameDate::listExchageSkin.clear();
    GameDate::listExchageWeapon = {5};
    EXPECT_EQ(GameDate::GetExchageCode(), "");
    EXPECT_TRUE(log.ContainsError("code is null weapon_index is 5"));
}

}  // namespace
}  // namespace game
