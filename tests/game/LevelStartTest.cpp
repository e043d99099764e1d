// Every level, run by the real program with nobody touching it: time stays frozen, so nothing may
// die, nothing may win or lose and the progress may not move before the player's first move. The
// levels run one after another inside this process (the assets kept loaded between them, as the
// game keeps them going from level to level), each in a data folder of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/LevelRun.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/enemies/BallThrower.h"
#include "game/enemies/BilletEnnemy.h"
#include "game/enemies/EnnemyController.h"
#include "game/enemies/RobotController.h"
#include "game/enemies/TankMovement.h"
#include "game/enemies/TrapThrowMissile.h"
#include "game/level/Hostage.h"
#include "game/level/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/progress/DateManager.h"

namespace game {
namespace {

using engine::Entity;
using engine::World;

// What the first frame that went wrong showed, or empty while all is as it was at load.
struct Watch {
    bool on = false;
    int frame = 0;
    std::string fault;
} gWatch;

// Looks over the game every frame of the run it was put into. What it watches is gathered once, on
// its first frame (a walk over every entity each frame would cost more than the level's own frame).
class StartWatcher : public engine::Component {
    STILLCUT_COMPONENT(StartWatcher)
public:
    void Update() override {
        ++gWatch.frame;
        if (gWatch.frame == 1) Gather();
        if (!gWatch.fault.empty()) return;
        for (const Check& c : checks_) {
            if (std::string what = c(); !what.empty()) {
                gWatch.fault = what + " at frame " + std::to_string(gWatch.frame);
                return;
            }
        }
    }

private:
    using Check = std::function<std::string()>;

    template <class T>
    void Watch(Entity& e, const char* kind) {
        for (T* c : e.GetComponents<T>()) {
            const engine::Ref<T> ref(c);
            const std::string who = std::string(kind) + " " + e.Path();
            checks_.push_back([ref, who]() -> std::string {
                if (!ref) return who + " went";
                return ref->isDie ? who + " died" : "";
            });
        }
    }

    void Gather() {
        GetWorld().ForEachEntity([&](Entity& e) {
            Watch<EnnemyController>(e, "enemy");
            Watch<RobotController>(e, "robot");
            Watch<BallThrower>(e, "ball thrower");
            Watch<BilletEnnemy>(e, "billet enemy");
            Watch<TankMovement>(e, "tank");
            Watch<TrapThrowMissile>(e, "missile trap");
            Watch<Hostage>(e, "hostage");
            Watch<PlayerController>(e, "player");
            for (GameManager* gm : e.GetComponents<GameManager>()) {
                const engine::Ref<GameManager> ref(gm);
                checks_.push_back([ref]() -> std::string {
                    if (ref && ref->gameWin) return "the level was won";
                    return ref && ref->gameLose ? "the level was lost" : "";
                });
            }
            for (LevelManager* lvl : e.GetComponents<LevelManager>()) {
                const engine::Ref<LevelManager> ref(lvl);
                checks_.push_back([ref, wave = lvl->currentWave]() -> std::string {
                    return ref && ref->currentWave != wave ? "the wave moved on" : "";
                });
            }
        });
    }

    std::vector<Check> checks_;
};

const bool kWatcherBoot = [] {
    engine::AddBootHook([](const engine::Options&) {
        if (!gWatch.on) return;
        World& w = World::Current();
        Entity* e = w.CreateEntity("StartWatcher");
        e->AddComponent<StartWatcher>();
        w.DontDestroyOnLoad(e);
    });
    return true;
}();

engine::Options StillRun(int level, const std::string& dataDir) {
    const std::vector<std::string> args = {"stillcut",  "--headless", "--scene", "1", "--frames", "300", "--data-dir",
                                           dataDir,     "--pref",     "lvlV20=" + std::to_string(level - 1),
                                           "--pref",    "lvlGA=" + std::to_string(level)};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return engine::ParseOptions(static_cast<int>(argv.size()), argv.data()).options;
}

TEST(LevelStart, NoLevelIsWonLostOrChangedWithoutInput) {
    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("stillcut-still-" + std::to_string(::getpid()))).string();
    std::vector<std::string> faults;
    for (int level = 1; level <= 188; ++level) {
        const std::string dataDir = scratch + "/level" + std::to_string(level);
        levelrun::StartAsANewProcess();
        gWatch = Watch{};
        gWatch.on = true;
        int code;
        {
            levelrun::StdoutTo quiet(nullptr);
            engine::App app(StillRun(level, dataDir));
            app.KeepAssetsOnExit();
            code = app.Run();
        }
        gWatch.on = false;
        const int stored = DateManager::Instance().Level();
        engine::PreferenceStore::Main().Close();
        const std::string name = "level " + std::to_string(level) + ": ";
        if (code != 0) faults.push_back(name + "exit code " + std::to_string(code));
        if (gWatch.frame < 300) faults.push_back(name + "ran " + std::to_string(gWatch.frame) + " frames");
        if (!gWatch.fault.empty()) faults.push_back(name + gWatch.fault);
        if (stored != level - 1) faults.push_back(name + "the stored level moved to " + std::to_string(stored));
    }
    levelrun::StartAsANewProcess();
    levelrun::ForgetAssets();
    std::filesystem::remove_all(scratch);
    for (const std::string& f : faults) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace game
