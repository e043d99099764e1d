// What the start-up scene does for the rest of the run, done up front when a run starts straight
// in a later scene (tests, scripts, replays).
#include "engine/app/App.h"
#include "engine/data/WorldDump.h"
#include "engine/platform/ChannelSdk.h"
#include "engine/platform/Services.h"
#include "game/core/GameManager.h"
#include "game/progress/DateManager.h"
#include "game/stage/GameDate.h"

namespace game {
namespace {

nlohmann::ordered_json PathOf(const engine::Entity* e) {
    return e ? nlohmann::ordered_json(e->Path()) : nlohmann::ordered_json(nullptr);
}

const bool kBoot = [] {
    // The registries are part of every dump: tests and bots read them like any other state.
    engine::AddDumpSection("GameDate", [] {
        GameManager* gm = GameDate::gm.Get();
        return nlohmann::ordered_json{
            {"isDebug", GameDate::isDebug},
            {"exchageCode", GameDate::exchageCode},
            {"listExchageSkin", GameDate::listExchageSkin},
            {"listExchageWeapon", GameDate::listExchageWeapon},
            {"isOpenBanner", GameDate::isOpenBanner},
            {"homeMadeWeapon", PathOf(GameDate::homeMadeWeapon.Get())},
            {"homeMadeWeaponChange", GameDate::homeMadeWeaponChange},
            {"gm", PathOf(gm ? gm->GetEntity() : nullptr)}};
    });
    engine::AddDumpSection("GlobalDate", [] {
        return nlohmann::ordered_json{{"channel", GlobalDate::channel}, {"isOpenBanner", GlobalDate::isOpenBanner}};
    });
    // The progress store cannot see the scenes: the scene's game manager shows what it changes.
    DateManager::Hooks& progress = DateManager::OnChange();
    progress.weaponSelected = [] {
        GameDate::homeMadeWeaponChange = false;
        if (GameManager* gm = GameDate::gm.Get()) {
            gm->ClearWeaponDrawing();
            gm->UpdateSkinAndWeapon();
        }
    };
    progress.skinSelected = [] {
        if (GameManager* gm = GameDate::gm.Get()) gm->UpdateSkinAndWeapon();
    };
    progress.moneyChanged = [](float coins) {
        if (GameManager* gm = GameDate::gm.Get()) gm->ShowMoney(DateManager::FormatGeneral(coins));
    };
    engine::AddBootHook([](const engine::Options& options) {
        if (options.scene == 0) return;
        Progress().LoadDate();
        if (engine::ChannelSdk* c = engine::Services::Channel()) GlobalDate::channel = c->ChannelName();
    });
    return true;
}();

}  // namespace
}  // namespace game
