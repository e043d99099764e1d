// The progress store is a layer below the scenes and never calls them: what it changes reaches the
// scene's game manager only through the hooks the game fills at start-up.
#include "tests/game/HudFixture.h"

#include "engine/ui/Text.h"

namespace game::test {
namespace {

class ProgressHooksTest : public HudFixture {
protected:
    void Start() {
        Progress(4, 5);
        BuildLevel();
        Frames(1);
    }
};

TEST_F(ProgressHooksTest, CoinsChangedInTheStoreShowOnTheScenesLabels) {
    Start();
    ASSERT_EQ(GameDate::gm.Get(), gm);
    struct Case {
        float coins;
        const char* shown;
    };
    for (const Case& c : {Case{2500, "2500"}, Case{123456.5f, "123456.5"}, Case{0, "0"}}) {
        DateManager::Instance().Money(c.coins);
        EXPECT_EQ(ui->totalMoneyAcceuil->text, c.shown);
        EXPECT_EQ(ui->totalMoneyWinPanel->text, c.shown);
    }

    // Between scenes there is no manager to show them: the coins are stored all the same.
    GameDate::gm.Reset();
    DateManager::Instance().Money(77);
    EXPECT_EQ(ui->totalMoneyAcceuil->text, "0");
    EXPECT_FLOAT_EQ(DateManager::Instance().GetMoney(), 77);
}

TEST_F(ProgressHooksTest, ChoosingACatalogueWeaponEndsTheDrawnOneWithOrWithoutAScene) {
    Start();
    for (bool withScene : {true, false}) {
        SCOPED_TRACE(withScene ? "with the scene's manager" : "between scenes");
        if (!withScene) GameDate::gm.Reset();
        GameDate::homeMadeWeaponChange = true;
        DateManager::Instance().Store().SetString(DateManager::kDrawnWeaponKey, "{}");
        DateManager::Instance().WeaponSelect(3);
        EXPECT_FALSE(GameDate::homeMadeWeaponChange);
        EXPECT_FALSE(DateManager::Instance().Store().HasKey(DateManager::kDrawnWeaponKey));
        EXPECT_EQ(DateManager::Instance().GetWeaponSelect(), 3);
    }
}

}  // namespace
}  // namespace game::test
