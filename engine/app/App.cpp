#include "engine/app/App.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <variant>

#include "engine/app/Script.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/data/WorldDump.h"
#include "engine/input/Input.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/Services.h"
#include "engine/platform/SystemBrowser.h"

namespace engine {

namespace {
void WritePref(PreferenceStore& store, const std::string& key, const std::string& text) {
    // 42 is an int, 4.5 a float, anything else text.
    char* end = nullptr;
    errno = 0;
    const long l = std::strtol(text.c_str(), &end, 10);
    if (!text.empty() && !*end && !errno && l >= INT32_MIN && l <= INT32_MAX) {
        store.SetInt(key, static_cast<int>(l));
        return;
    }
    end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (!text.empty() && !*end && std::isfinite(d)) {
        store.SetFloat(key, static_cast<float>(d));
        return;
    }
    store.SetString(key, text);
}

nlohmann::ordered_json PrefsJson(const PreferenceStore& store) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& e : store.Snapshot())
        std::visit([&](const auto& v) { j[e.key] = v; }, e.value);
    return j;
}
}  // namespace

std::vector<BootHook>& BootHooks() {
    static std::vector<BootHook> hooks;
    return hooks;
}

void AddBootHook(BootHook hook) { BootHooks().push_back(std::move(hook)); }

App::App(Options options) : options_(std::move(options)) {}

int App::Run() {
    if (!options_.logPath.empty() && !Log::OpenFile(options_.logPath)) {
        Log::Error("cannot open log file " + options_.logPath);
        return 2;
    }
    if (!options_.assetsDir.empty()) {
        if (!std::filesystem::is_directory(options_.assetsDir)) {
            Log::Error("the assets folder " + options_.assetsDir + " does not exist");
            return 2;
        }
        Resources::SetAssetsDir(options_.assetsDir);
    }
    Script script;
    if (!options_.scriptPath.empty()) {
        if (std::string err = Script::Load(options_.scriptPath, script); !err.empty()) {
            Log::Error(err);
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    if (ec || !std::filesystem::is_directory(options_.dataDir)) {
        Log::Error("cannot create the data folder " + options_.dataDir + ": " + ec.message());
        return 2;
    }

    std::unique_ptr<WindowHost> host;
    if (!options_.headless) {
        host = CreateWindowHost();
        if (!host) {
            Log::Warning("this build has no window; running headless (see stillcut --help)");
        } else if (!host->Open()) {
            Log::Error("no window could be opened; run with --headless to play without a display, "
                       "e.g. stillcut --headless --frames 300 --script run.jsonl (docs/command-line.md)");
            return 1;
        }
    }
    const bool headless = !host;
    if (headless && !options_.screenshots.empty()) Log::Warning("--screenshot needs a window; no screenshot is written");

    PlatformOptions platformOptions;
    platformOptions.dataDir = options_.dataDir;
    platformOptions.channel = options_.channel;
    platformOptions.assetsDir = Resources::AssetsDir();
    DesktopPlatform platform(platformOptions);
    platform.Start();
    if (!options_.channelSettings.empty() && !platform.LoadChannelSettings(options_.channelSettings)) {
        Log::Error("--channel-settings " + options_.channelSettings + " cannot be applied whole; not starting");
        return 2;
    }
    Services::Set(&platform.Channel(), &platform.Analytics(), &platform.Publisher(), &platform.Crash(),
                  &platform.Build());
    // Channel pages and the game's links open in the desktop's browser, only with a window.
    SystemBrowser::Enable(!headless);
    platform.Channel().SetPageOpener([](const std::string& url) { SystemBrowser::Open(url); });
    struct ServicesReset {
        ~ServicesReset() {
            Services::Clear();
            SystemBrowser::Enable(false);
        }
    } servicesReset;
    // Preferences given on the command line are written before anything reads them.
    for (const auto& [k, v] : options_.prefs) WritePref(platform.Preferences(), k, v);

    ProjectSettings& settings = ProjectSettings::Get();
    // The run's settings last as long as the run: a program that runs the app more than once
    // (the tests, a benchmark) finds the project's own settings again afterwards.
    struct SettingsRestore {
        ProjectSettings& settings;
        ProjectSettings saved;
        ~SettingsRestore() { settings = saved; }
    } settingsRestore{settings, settings};
    settings.Load(Resources::AssetsDir() + "/ProjectSettings.json");
    Random::InitState(options_.seed.value_or(headless ? 1ull
                                                      : static_cast<unsigned long long>(
                                                            std::chrono::steady_clock::now().time_since_epoch().count())));

    World world;
    world.time.fixedDeltaTime = 0.02f;
    world.SetSceneList(settings.scenes);
    for (const BootHook& hook : BootHooks()) hook(options_);
    if (!world.LoadSceneNow(options_.scene)) {
        Log::Error("scene " + std::to_string(options_.scene) + " cannot be loaded");
        return 1;
    }

    int exitCode = 0;
    size_t next = 0;
    const auto& lines = script.lines;
    auto applyLines = [&](long frame) {
        bool quit = false;
        while (next < lines.size() && lines[next].frame == frame && !quit) {
            const ScriptLine& l = lines[next++];
            switch (l.kind) {
                case ScriptLine::Kind::Joystick: Input::SetJoystickOverride(l.joystick); break;
                case ScriptLine::Kind::Key: Input::PressKey(l.text); break;
                case ScriptLine::Kind::Click: Input::QueueClick(l.text); break;
                case ScriptLine::Kind::Pointer:
                    Input::QueuePointer({l.text == "down"   ? PointerPhase::Down
                                         : l.text == "move" ? PointerPhase::Move
                                                            : PointerPhase::Up,
                                         l.at});
                    break;
                case ScriptLine::Kind::Dump: {
                    std::ofstream out(l.text, std::ios::binary | std::ios::trunc);
                    out << DumpWorld(world, frame, PrefsJson(platform.Preferences())).dump(1, ' ') << '\n';
                    if (!out) {
                        Log::Error("cannot write the dump " + l.text);
                        exitCode = 2;
                    }
                    break;
                }
                case ScriptLine::Kind::Channel:
                    platform.Channel().LoadSettings(l.settings,
                                                    options_.scriptPath + " line " + std::to_string(l.lineNumber));
                    break;
                case ScriptLine::Kind::Quit: quit = true; break;
            }
        }
        while (next < lines.size() && lines[next].frame < frame) ++next;
        return quit;
    };

    for (long frame = 0;; ++frame) {
        const bool limitReached = options_.frames && frame >= *options_.frames;
        if (applyLines(frame) || limitReached) break;
        float dt = options_.dt;
        if (host) {
            if (!host->PollEvents()) break;
            dt = host->PaceFrame(world.time.targetFrameRate);
        } else if (!options_.headless) {
            // No window: keep the game's pace so a player watching the log sees it run in time.
            std::this_thread::sleep_for(std::chrono::duration<float>(dt));
        }
        platform.Frame(dt);
        world.Frame(dt);
        if (host) {
            host->Present(world);
            for (const auto& [n, file] : options_.screenshots)
                if (n == frame && !host->Screenshot(file)) exitCode = 2;
        }
        Input::EndFrame();
        if (world.QuitRequested()) break;
    }
    world.Quit();
    platform.Quit();  // the preference store is saved on every way out of the loop
    return exitCode;
}

App::~App() {
    // Templates hold prototypes; let them go while the engine is still whole.
    Resources::ClearCache();
}

}  // namespace engine
