// What the start-up scene does for the rest of the run, done up front when a run starts straight
// in a later scene (tests, scripts, replays).
#include "engine/app/App.h"
#include "engine/platform/ChannelSdk.h"
#include "engine/platform/Services.h"
#include "game/core/GameDate.h"
#include "game/progress/DateManager.h"

namespace game {
namespace {

const bool kBoot = [] {
    engine::AddBootHook([](const engine::Options& options) {
        if (options.scene == 0) return;
        DateManager::Instance().LoadDate();
        if (engine::ChannelSdk* c = engine::Services::Channel()) GlobalDate::channel = c->ChannelName();
    });
    return true;
}();

}  // namespace
}  // namespace game
