#include "engine/app/App.h"

#include <unistd.h>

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

#include "engine/app/PrivateFiles.h"
#include "engine/app/Recording.h"
#include "engine/app/Script.h"
#include "engine/app/SessionReplay.h"
#include "engine/platform/SelfProcess.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/data/WorldDump.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/input/TextInput.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Services.h"
#include "engine/platform/SystemBrowser.h"

namespace engine {

namespace {
void WritePref(PreferenceStore& store, const std::string& key, const std::string& text) {
    // The type the game reads the key with, when it declared one (money is a float even when
    // typed as 500); else 42 is an int, 4.5 a float, anything else text.
    const auto declared = PreferenceStore::DeclaredKeyType(key);
    const PreferenceStore::ValueType written = store.SetFromText(key, text);
    if (declared && *declared != written) {
        const char* names[] = {"an int", "a float", "text"};
        Log::Warning("--pref " + key + "=" + text + ": the game reads " + key + " as " +
                     names[static_cast<int>(*declared)] + "; this value is stored as " +
                     names[static_cast<int>(written)] + " and will read as the default");
    }
}

void ApplyEvent(const ScriptLine& l) {
    switch (l.kind) {
        case ScriptLine::Kind::Key: Input::PressKey(l.text); break;
        case ScriptLine::Kind::Click: Input::QueueClick(l.text); break;
        case ScriptLine::Kind::Text: TextInput::Queue(l.text); break;
        case ScriptLine::Kind::Pointer:
            Input::QueuePointer({l.text == "down"   ? PointerPhase::Down
                                 : l.text == "move" ? PointerPhase::Move
                                                    : PointerPhase::Up,
                                 l.at, l.pointerId});
            break;
        default: break;
    }
}

// A replay's progression events go nowhere: the data folder's analytics record the player's own
// runs, not the recorded one played again.
class ReplayAnalytics final : public AnalyticsSdk {
public:
    void Initialize() override {}
    void ProgressionEvent(ProgressionStatus, std::string_view) override {}
};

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

App::SetUp App::Start(RunSteps& run) {
    Log::SetVerbose(options_.verbose);
    if (!options_.logPath.empty() && !Log::OpenFile(options_.logPath)) {
        Log::Error("cannot open log file " + options_.logPath);
        co_return run.Stop(2);
    }
    if (!options_.assetsDir.empty()) {
        if (!std::filesystem::is_directory(options_.assetsDir)) {
            Log::Error("the assets folder " + options_.assetsDir + " does not exist");
            co_return run.Stop(2);
        }
        Resources::SetAssetsDir(options_.assetsDir);
    }
    if (!options_.dumpDir.empty() && !std::filesystem::is_directory(options_.dumpDir)) {
        Log::Error("--dump-dir " + options_.dumpDir + " is not a folder");
        co_return run.Stop(2);
    }
    Script script;
    if (!options_.scriptPath.empty()) {
        if (std::string err = Script::Load(options_.scriptPath, script); !err.empty()) {
            Log::Error(err);
            co_return run.Stop(2);
        }
        if (script.IsRecording()) {
            Log::Error(options_.scriptPath + " line 1: this is a recording; play it with --replay");
            co_return run.Stop(2);
        }
    }
    // A replay is a script whose first line says what the run started from: that replaces the
    // command line's seed, scene, channel and preferences, and the bot stays out (its moves are in
    // the recording).
    const bool replaying = !options_.replayPath.empty();
    nlohmann::json replayHeader;
    if (replaying) {
        if (std::string err = Script::Load(options_.replayPath, script, kRecordingFile); !err.empty()) {
            Log::Error(err);
            co_return run.Stop(2);
        }
        if (!script.IsRecording()) {
            Log::Error(options_.replayPath + " line 1: not a recording (its first line must be its \"recording\" header)");
            co_return run.Stop(2);
        }
        replayHeader = script.lines.front().settings;
        if (script.lines.back().kind != ScriptLine::Kind::Quit) {
            // The run that made it was killed: it ends after the last frame it holds, as the
            // recorded run did, rather than running on with no input for ever.
            const long last = script.lines.back().frame;
            Log::Warning(options_.replayPath + " ends at frame " + std::to_string(last) +
                         " without its quit line: the run that made it was cut short; playing what there is");
            ScriptLine end;
            end.kind = ScriptLine::Kind::Quit;
            end.frame = last + 1;
            script.lines.push_back(end);
        }
        // A recording may come from someone else: the files its dump lines name are written
        // only inside the folder the player gave.
        long dumpLines = 0;
        for (const ScriptLine& l : script.lines) dumpLines += l.kind == ScriptLine::Kind::Dump;
        if (dumpLines > 0 && options_.dumpDir.empty())
            Log::Warning(options_.replayPath + " holds " + std::to_string(dumpLines) +
                         " dump line(s); they are ignored (give --dump-dir DIR to write them inside DIR)");
        options_.seed = replayHeader["seed"].get<unsigned long long>();
        options_.scene = replayHeader["scene"].get<int>();
        options_.channel = replayHeader["channel"].get<std::string>();
        options_.channelSettings.clear();  // the recorded ones are applied instead
        // The bot's reading of the field moves the physics world (its ray casts bring bodies up to
        // date), so a run it played is replayed with it reading again; its moves are replaced by
        // the recorded ones.
        options_.autoplay = replayHeader.value("autoplay", false);
        options_.autoplayStay = replayHeader.value("autoplayStay", false);
        const std::string content = ContentHash(Resources::AssetsDir());
        const int version = replayHeader["version"].get<int>();
        if (version != kRecordingVersion || replayHeader["content"] != content)
            Log::Warning(options_.replayPath + " was made by another build (recording version " +
                         std::to_string(version) + ", content " + replayHeader["content"].get<std::string>() +
                         "; this build: version " + std::to_string(kRecordingVersion) + ", content " + content +
                         "); playing it anyway, it may go differently");
    }
    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    if (ec || !std::filesystem::is_directory(options_.dataDir)) {
        Log::Error("cannot create the data folder " + options_.dataDir + ": " + ec.message());
        co_return run.Stop(2);
    }

    std::unique_ptr<WindowHost> host;
    if (!options_.headless) {
        host = CreateWindowHost();
        if (!host) {
            Log::Warning("this build has no window; running headless (see stillcut --help)");
        } else if (!host->Open()) {
            Log::Error("no window could be opened; run with --headless to play without a display, "
                       "e.g. stillcut --headless --frames 300 --script run.jsonl (docs/command-line.md)");
            co_return run.Stop(1);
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
    // A run that would save into a folder it cannot write, or over another copy's saves, does not
    // start (the store said why). A replay saves nothing and plays on.
    const PreferenceStore::OpenProblem storeProblem = platform.Preferences().LastOpenProblem();
    if (!replaying && (storeProblem == PreferenceStore::OpenProblem::HeldByAnotherCopy ||
                       storeProblem == PreferenceStore::OpenProblem::FolderNotWritable)) {
        Log::Error("the data folder " + options_.dataDir + " cannot be saved to by this run; not starting");
        co_return run.Stop(2);
    }
    nlohmann::json channelSettings;  // as read, for the recording's header
    if (!options_.channelSettings.empty() && !platform.LoadChannelSettings(options_.channelSettings, &channelSettings)) {
        Log::Error("--channel-settings " + options_.channelSettings + " cannot be applied whole; not starting");
        co_return run.Stop(2);
    }
    ReplayAnalytics replayAnalytics;
    Services::Set(&platform.Channel(), replaying ? static_cast<AnalyticsSdk*>(&replayAnalytics) : &platform.Analytics(),
                  &platform.Publisher(), &platform.Crash(), &platform.Build());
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
    if (replaying) {
        if (replayHeader.contains("channelSettings") && replayHeader["channelSettings"].is_object())
            platform.Channel().LoadSettings(replayHeader["channelSettings"], options_.replayPath + " line 1");
        // The replay starts from the recorded preferences and never saves: the progress on disk
        // stays what it was, whatever the replayed run earned.
        PreferenceStore& store = platform.Preferences();
        store.DeleteAll();
        for (const auto& [k, v] : replayHeader["prefs"].items()) {
            if (v.is_number_integer()) store.SetInt(k, v.get<int>());
            else if (v.is_number_float()) store.SetFloat(k, static_cast<float>(v.get<double>()));
            else store.SetString(k, v.get<std::string>());
        }
        store.SetReadOnly(true);
    }

    ProjectSettings& settings = ProjectSettings::Get();
    // The run's settings last as long as the run: a program that runs the app more than once
    // (the tests, a benchmark) finds the project's own settings again afterwards.
    struct SettingsRestore {
        ProjectSettings& settings;
        ProjectSettings saved;
        ~SettingsRestore() { settings = saved; }
    } settingsRestore{settings, settings};
    settings.Load(Resources::AssetsDir() + "/ProjectSettings.json");
    const unsigned long long seed = options_.seed.value_or(
        headless ? 1ull : static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    Random::InitState(seed);

    Recorder recorder;
    // A window run keeps its recording in the data folder: a crash report can name it, and the
    // win screen can play the level again from it.
    bool defaultRecording = false;
    if (host && !replaying && options_.recordPath.empty()) {
        std::error_code dirError;
        std::filesystem::create_directories(options_.dataDir + "/recordings", dirError);
        options_.recordPath = options_.dataDir + "/recordings/last-run.jsonl";
        defaultRecording = true;
    }
    if (!options_.recordPath.empty()) {
        nlohmann::json header;
        header["version"] = kRecordingVersion;
        header["content"] = ContentHash(Resources::AssetsDir());
        header["seed"] = seed;
        header["scene"] = options_.scene;
        header["channel"] = platform.Channel().ChannelName();
        header["prefs"] = PrefsJson(platform.Preferences());
        header["autoplay"] = options_.autoplay;
        header["autoplayStay"] = options_.autoplayStay;
        header["channelSettings"] = channelSettings;
        if (!recorder.Open(options_.recordPath, header)) {
            if (!defaultRecording) {
                Log::Error("cannot write the recording " + options_.recordPath);
                co_return run.Stop(2);
            }
            Log::Warning("cannot write the recording " + options_.recordPath + "; this run is not recorded");
        }
        std::error_code pathError;
        const auto absolute = std::filesystem::absolute(options_.recordPath, pathError);
        if (recorder.IsOpen()) platform.Crash().SetRecordingPath(pathError ? options_.recordPath : absolute.string());
    }
    // A replay offers the level's replay as the recorded run did (it kept a recording, this one),
    // so its screens are the recorded ones; only a run that records can play one.
    SessionReplay::Begin(recorder.IsOpen() || replaying, recorder.IsOpen() && !replaying);
    struct SessionReplayEnd {
        ~SessionReplayEnd() { SessionReplay::End(); }
    } sessionReplayEnd;
    Recorder::SetActive(recorder.IsOpen() ? &recorder : nullptr);
    struct RecorderReset {
        ~RecorderReset() {
            Recorder::SetActive(nullptr);
            Recorder::SetReplayInput({});
        }
    } recorderReset;

    World world;
    world.time.fixedDeltaTime = 0.02f;
    world.SetSceneList(settings.scenes);
    for (const BootHook& hook : BootHooks()) hook(options_);
    if (!world.LoadSceneNow(options_.scene)) {
        Log::Error("scene " + std::to_string(options_.scene) + " cannot be loaded");
        co_return run.Stop(1);
    }

    int exitCode = 0;
    size_t next = 0;
    const auto& lines = script.lines;
    const std::string scriptOrigin = replaying ? options_.replayPath : options_.scriptPath;
    float frameLength = options_.dt;
    // What a replay holds across frames, put back after the live sources are silenced.
    std::optional<vec2> replayJoystick;
    std::vector<std::string> replayHeld;
    vec2 replayStick{0};
    std::vector<const ScriptLine*> replayEvents;  // this frame's presses, pointers and clicks
    if (replaying) {
        // Put in where the recording took the input (Recording.h), after the bot, so the frame
        // reads exactly what the recorded one read.
        Recorder::SetReplayInput([&] {
            Input::Reset();
            Gamepad::Reset();
            TextInput::Clear();
            Input::RestoreJoystickOverride(replayJoystick);
            for (const std::string& k : replayHeld) Input::SetKeyHeld(k, true);
            Gamepad::SetLeftStick(replayStick);
            for (const ScriptLine* l : replayEvents) ApplyEvent(*l);
        });
    }
    auto applyLines = [&](long frame) {
        bool quit = false;
        replayEvents.clear();
        while (next < lines.size() && lines[next].frame == frame && !quit) {
            const ScriptLine& l = lines[next++];
            switch (l.kind) {
                case ScriptLine::Kind::Joystick:
                    if (replaying) replayJoystick = l.joystick;
                    else Input::SetJoystickOverride(l.joystick);
                    break;
                case ScriptLine::Kind::Key:
                case ScriptLine::Kind::Click:
                case ScriptLine::Kind::Pointer:
                case ScriptLine::Kind::Text:
                    if (replaying) replayEvents.push_back(&l);
                    else ApplyEvent(l);
                    break;
                case ScriptLine::Kind::Held:
                    if (replaying) replayHeld = l.keys;
                    else {
                        for (const std::string& k : std::vector<std::string>(Input::HeldKeys())) Input::SetKeyHeld(k, false);
                        for (const std::string& k : l.keys) Input::SetKeyHeld(k, true);
                    }
                    break;
                case ScriptLine::Kind::Stick:
                    if (replaying) replayStick = l.at;
                    else Gamepad::SetLeftStick(l.at);
                    break;
                case ScriptLine::Kind::Dt: frameLength = l.dt; break;
                case ScriptLine::Kind::Recording: break;
                case ScriptLine::Kind::Dump: {
                    if (replaying) {
                        if (options_.dumpDir.empty()) break;  // said once at start
                        const std::string text = DumpWorld(world, frame, PrefsJson(platform.Preferences())).dump(1, ' ') + '\n';
                        if (std::string error; !WriteInside(options_.dumpDir, l.text, text, error)) {
                            Log::Error(scriptOrigin + " line " + std::to_string(l.lineNumber) + ": dump " + error);
                            exitCode = 2;
                        }
                        break;
                    }
                    std::ofstream out(l.text, std::ios::binary | std::ios::trunc);
                    out << DumpWorld(world, frame, PrefsJson(platform.Preferences()), l.dumpFilter).dump(1, ' ') << '\n';
                    if (!out) {
                        Log::Error("cannot write the dump " + l.text);
                        exitCode = 2;
                    }
                    break;
                }
                case ScriptLine::Kind::Channel:
                    platform.Channel().LoadSettings(l.settings, scriptOrigin + " line " + std::to_string(l.lineNumber));
                    recorder.Channel(frame, l.settings);
                    break;
                case ScriptLine::Kind::Quit: quit = true; break;
            }
        }
        while (next < lines.size() && lines[next].frame < frame) ++next;
        return quit;
    };

    // Replays shown from a frame on keep to game time: a second of the level is a second on screen.
    std::optional<std::chrono::steady_clock::time_point> shownStart;
    double shownTime = 0;
    auto playLevelAgain = [&](long levelStart, long levelEnd, long requestFrame) {
        // The replay gets the recording up to the frame the level's end was shown, ending there,
        // and a scratch data folder: a process of its own that cannot touch this one's progress.
        // The scratch folder is new and this user's only, so nothing another user planted in the
        // temporary folder can take the files or swap the recording the replay plays.
        recorder.Flush();
        std::error_code fileError;
        const std::filesystem::path tmp = std::filesystem::temp_directory_path(fileError);
        std::string error;
        const std::string madeFolder = fileError ? std::string() : MakePrivateFolder(tmp.string(), "stillcut-replay-", error);
        if (madeFolder.empty()) {
            Log::Error("回放: " + (fileError ? "no temporary folder: " + fileError.message() : error));
            return;
        }
        const std::filesystem::path scratch(madeFolder);
        struct ScratchRemove {
            std::filesystem::path folder;
            ~ScratchRemove() {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        } scratchRemove{scratch};
        const std::string file = (scratch / "level.jsonl").string();
        {
            std::ifstream in(recorder.Path(), std::ios::binary);
            std::string text, line;
            // The recording's lines are in frame order: the copy stops at the end's frame.
            const long stop = levelEnd < requestFrame ? levelEnd + 1 : requestFrame;
            while (std::getline(in, line)) {
                if (!text.empty()) {
                    const auto j = nlohmann::json::parse(line, nullptr, false);
                    if (j.is_object() && j.contains("frame") && j["frame"].is_number() && j["frame"].get<double>() >= stop) break;
                }
                text += line + '\n';
            }
            text += nlohmann::json{{"frame", stop}, {"quit", true}}.dump() + '\n';
            std::filesystem::create_directory(scratch / "data", fileError);
            if (fileError || !WriteNewFile(file, text, error)) {
                Log::Error("回放: cannot write the level's recording: " + (fileError ? fileError.message() : error));
                return;
            }
            requestFrame = stop;
        }
        std::vector<std::string> args{"--replay", file, "--replay-from", std::to_string(levelStart),
                                      "--data-dir", (scratch / "data").string(), "--assets", Resources::AssetsDir()};
        if (headless) args.push_back("--headless");
        if (!options_.logPath.empty()) args.insert(args.end(), {"--log", options_.logPath});
        if (options_.verbose) args.push_back("--verbose");
        Log::Info("回放: playing frames " + std::to_string(levelStart) + " to " + std::to_string(requestFrame) +
                  " again");
        bool closed = false;
        const int code = SelfProcess::Run(args, [&] {
            if (!host) return true;
            if (!host->PollEvents()) {
                closed = true;
                return false;
            }
            host->Present(world);
            return true;
        });
        // Whatever was pressed in this window meanwhile belongs to nobody.
        Input::EndFrame();
        if (closed) world.RequestQuit();
        if (code == 0)
            Log::Info("回放: done; back where the level stopped");
        else if (!closed)
            Log::Error("回放: the replay ended with exit code " + std::to_string(code));
    };

    long frame = 0;
    // One frame of the run; false once the run is over. The desktop calls it in a loop, the
    // browser from its animation frame (FrameLoop.h).
    auto step = [&]() -> bool {
        const bool showFromFrame = replaying && options_.replayFrom.has_value();
        // The browser calls this on every animation frame; one that comes before the game's
        // next frame is due does nothing (the page keeps showing the last one).
        if (host && !showFromFrame && !host->FrameDue(world.time.targetFrameRate)) return true;
        const bool limitReached = options_.frames && frame >= *options_.frames;
        if (applyLines(frame) || limitReached) return false;
        float dt = frameLength;
        if (host) {
            if (!host->PollEvents()) return false;
            if (!showFromFrame) {
                const float paced = host->PaceFrame(world.time.targetFrameRate);
                if (!replaying) dt = paced;
            }
        } else if (!options_.headless) {
            // No window: keep the game's pace so a player watching the log sees it run in time.
            std::this_thread::sleep_for(std::chrono::duration<float>(dt));
        }
        recorder.BeginFrame(frame, dt);
        SessionReplay::SetFrame(frame);
        platform.Frame(dt);
        world.Frame(dt);
        bool show = true;
        if (showFromFrame) {
            // Frames before the level, and frames of frozen time, go by unseen.
            show = host && frame >= *options_.replayFrom && world.time.deltaTime > 0;
            if (show) {
                const auto now = std::chrono::steady_clock::now();
                if (!shownStart) shownStart = now;
                shownTime += world.time.deltaTime;
                const auto due = *shownStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(shownTime));
                // Behind time (many short frames), a frame is skipped rather than the pace lost.
                if (due + std::chrono::milliseconds(50) < now) show = false;
                else std::this_thread::sleep_until(due);
            }
        }
        // A frame a screenshot was asked for is always drawn.
        for (const auto& shot : options_.screenshots) show = show || shot.first == frame;
        if (host && show) {
            host->Present(world);
            for (const auto& [n, file] : options_.screenshots)
                if (n == frame && !host->Screenshot(file)) exitCode = 2;
        }
        Input::EndFrame();
        if (long levelStart = 0, levelEnd = 0, requestFrame = 0; SessionReplay::TakeRequest(levelStart, levelEnd, requestFrame))
            playLevelAgain(levelStart, levelEnd, requestFrame);
        ++frame;
        return !world.QuitRequested();
    };
    auto finish = [&]() -> int {
        if (!options_.dumpPath.empty()) {
            std::ofstream out(options_.dumpPath, std::ios::binary | std::ios::trunc);
            out << DumpWorld(world, frame, PrefsJson(platform.Preferences()), options_.dumpFilter).dump(1, ' ') << '\n';
            if (!out) {
                Log::Error("cannot write the dump " + options_.dumpPath);
                exitCode = 2;
            }
        }
        if (recorder.IsOpen() && !recorder.End(frame)) {
            Log::Error("cannot write the recording " + options_.recordPath);
            exitCode = 2;
        }
        world.Quit();
        platform.Quit();  // the preference store is saved on every way out of the loop
        if (Log::FileFailed()) exitCode = 2;  // said on stderr when it happened
        return exitCode;
    };
    run.step = step;
    run.finish = finish;
    // Suspended here for the whole run: the steps read this frame's locals, which stay alive in
    // the coroutine's own storage (not on the stack, which the browser's loop does not keep).
    co_await coro::suspend_always{};
}

int App::Run() {
    RunSteps run;
    SetUp setUp = Start(run);
    if (!run.step) return run.exitCode;
    return RunFrameLoop(run.step, run.finish);
}

App::~App() {
    // Templates hold prototypes; let them go while the engine is still whole.
    if (!keepAssets_) Resources::ClearCache();
}

}  // namespace engine
