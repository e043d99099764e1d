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
#include "engine/platform/SelfProcess.h"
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
        case ScriptLine::Kind::Key:
            Input::PressKey(l.text);
            break;
        case ScriptLine::Kind::Click:
            Input::QueueClick(l.text);
            break;
        case ScriptLine::Kind::Text:
            TextInput::Queue(l.text);
            break;
        case ScriptLine::Kind::Pointer:
            Input::QueuePointer({l.text == "down"   ? PointerPhase::Down
                                 : l.text == "move" ? PointerPhase::Move
                                                    : PointerPhase::Up,
                                 l.at, l.pointerId});
            break;
        default:
            break;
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
    for (const auto& e : store.Snapshot()) std::visit([&](const auto& v) { j[e.key] = v; }, e.value);
    return j;
}
}  // namespace

std::vector<BootHook>& BootHooks() {
    static std::vector<BootHook> hooks;
    return hooks;
}

void AddBootHook(BootHook hook) {
    BootHooks().push_back(std::move(hook));
}

App::App(Options options) : options_(std::move(options)) {}

namespace {
// One run from its options to its dump, in named steps. The members are what the steps share,
// declared in the order the run sets them up: they are taken down in the reverse order, the world
// first and the services last, and a run stopped part-way takes down only what it had set up.
class Session {
public:
    explicit Session(Options& options) : options_(options) {}

    // Each set-up step is false when the run must stop (with `stopCode`).
    bool CheckOptions();
    bool ReadReplayHeader();
    bool OpenWindow();
    bool StartPlatform();
    void SeedRandom();
    bool SetUpRecording();
    bool LoadFirstScene();
    void SetUpScriptPlayer();
    // One frame of the run; false once the run is over.
    bool Step();
    // Writes the dump and closes the recording; the process exit code.
    int Finish();

    int stopCode = 0;

private:
    bool Stop(int code) {
        stopCode = code;
        return false;
    }
    void ApplyReplayPrefs();
    // This frame's script lines; true when one of them quits.
    bool ApplyLines(long frame);
    void ApplyLine(const ScriptLine& l, long frame);
    void DumpLine(const ScriptLine& l, long frame);
    // Whether a frame shown from the replay's first frame on is drawn, keeping to game time.
    bool ShownInTime();
    void Present();
    void PlayLevelAgain(long levelStart, long levelEnd, long requestFrame);
    std::string CopyLevelRecording(const std::filesystem::path& scratch, long levelEnd, long& requestFrame);

    Options& options_;
    // Options and script
    Script script_;
    bool replaying_ = false;
    nlohmann::json replayHeader_;
    // Window and platform
    std::unique_ptr<WindowHost> host_;
    bool headless_ = true;
    std::optional<DesktopPlatform> platform_;
    nlohmann::json channelSettings_;  // as read, for the recording's header
    ReplayAnalytics replayAnalytics_;
    struct ServicesReset {
        ~ServicesReset() {
            Services::Clear();
            SystemBrowser::Enable(false);
        }
    };
    std::optional<ServicesReset> servicesReset_;
    // The run's settings last as long as the run: a program that runs the app more than once
    // (the tests, a benchmark) finds the project's own settings again afterwards.
    struct SettingsRestore {
        explicit SettingsRestore(ProjectSettings& s) : settings(s), saved(s) {}
        SettingsRestore(const SettingsRestore&) = delete;
        SettingsRestore& operator=(const SettingsRestore&) = delete;
        ~SettingsRestore() { settings = saved; }
        ProjectSettings& settings;
        ProjectSettings saved;
    };
    std::optional<SettingsRestore> settingsRestore_;
    unsigned long long seed_ = 0;
    // Recording
    Recorder recorder_;
    struct SessionReplayEnd {
        ~SessionReplayEnd() { SessionReplay::End(); }
    };
    std::optional<SessionReplayEnd> sessionReplayEnd_;
    struct RecorderReset {
        ~RecorderReset() {
            Recorder::SetActive(nullptr);
            Recorder::SetReplayInput({});
        }
    };
    std::optional<RecorderReset> recorderReset_;
    // The world and the script player
    std::optional<World> world_;
    int exitCode_ = 0;
    size_t next_ = 0;
    std::string scriptOrigin_;
    float frameLength_ = 0;
    // What a replay holds across frames, put back after the live sources are silenced.
    std::optional<vec2> replayJoystick_;
    std::vector<std::string> replayHeld_;
    vec2 replayStick_{0};
    std::vector<const ScriptLine*> replayEvents_;  // this frame's presses, pointers and clicks
    // The loop: replays shown from a frame on keep to game time (a second of the level is a
    // second on screen).
    std::optional<std::chrono::steady_clock::time_point> shownStart_;
    double shownTime_ = 0;
    long frame_ = 0;
};

bool Session::CheckOptions() {
    Log::SetVerbose(options_.verbose);
    if (!options_.logPath.empty() && !Log::OpenFile(options_.logPath)) {
        Log::Error("cannot open log file " + options_.logPath);
        return Stop(2);
    }
    if (!options_.assetsDir.empty()) {
        if (!std::filesystem::is_directory(options_.assetsDir)) {
            Log::Error("the assets folder " + options_.assetsDir + " does not exist");
            return Stop(2);
        }
        Resources::SetAssetsDir(options_.assetsDir);
    }
    if (!options_.dumpDir.empty() && !std::filesystem::is_directory(options_.dumpDir)) {
        Log::Error("--dump-dir " + options_.dumpDir + " is not a folder");
        return Stop(2);
    }
    if (!options_.scriptPath.empty()) {
        if (std::string err = Script::Load(options_.scriptPath, script_); !err.empty()) {
            Log::Error(err);
            return Stop(2);
        }
        if (script_.IsRecording()) {
            Log::Error(options_.scriptPath + " line 1: this is a recording; play it with --replay");
            return Stop(2);
        }
    }
    return true;
}

// A replay is a script whose first line says what the run started from: that replaces the
// command line's seed, scene, channel and preferences, and the bot stays out (its moves are in
// the recording).
bool Session::ReadReplayHeader() {
    replaying_ = !options_.replayPath.empty();
    if (!replaying_) return true;
    if (std::string err = Script::Load(options_.replayPath, script_, kRecordingFile); !err.empty()) {
        Log::Error(err);
        return Stop(2);
    }
    if (!script_.IsRecording()) {
        Log::Error(options_.replayPath +
                   " line 1: not a recording (its first line must be its \"recording\" header)");
        return Stop(2);
    }
    replayHeader_ = script_.lines.front().settings;
    if (script_.lines.back().kind != ScriptLine::Kind::Quit) {
        // The run that made it was killed: it ends after the last frame it holds, as the
        // recorded run did, rather than running on with no input for ever.
        const long last = script_.lines.back().frame;
        Log::Warning(options_.replayPath + " ends at frame " + std::to_string(last) +
                     " without its quit line: the run that made it was cut short; playing what there is");
        ScriptLine end;
        end.kind = ScriptLine::Kind::Quit;
        end.frame = last + 1;
        script_.lines.push_back(end);
    }
    // A recording may come from someone else: the files its dump lines name are written
    // only inside the folder the player gave.
    long dumpLines = 0;
    for (const ScriptLine& l : script_.lines) dumpLines += l.kind == ScriptLine::Kind::Dump;
    if (dumpLines > 0 && options_.dumpDir.empty())
        Log::Warning(options_.replayPath + " holds " + std::to_string(dumpLines) +
                     " dump line(s); they are ignored (give --dump-dir DIR to write them inside DIR)");
    options_.seed = replayHeader_["seed"].get<unsigned long long>();
    options_.scene = replayHeader_["scene"].get<int>();
    options_.channel = replayHeader_["channel"].get<std::string>();
    options_.channelSettings.clear();  // the recorded ones are applied instead
    // The bot's reading of the field moves the physics world (its ray casts bring bodies up to
    // date), so a run it played is replayed with it reading again; its moves are replaced by
    // the recorded ones.
    options_.autoplay = replayHeader_.value("autoplay", false);
    options_.autoplayStay = replayHeader_.value("autoplayStay", false);
    const std::string content = ContentHash(Resources::AssetsDir());
    const int version = replayHeader_["version"].get<int>();
    if (version != kRecordingVersion || replayHeader_["content"] != content)
        Log::Warning(options_.replayPath + " was made by another build (recording version " +
                     std::to_string(version) + ", content " + replayHeader_["content"].get<std::string>() +
                     "; this build: version " + std::to_string(kRecordingVersion) + ", content " + content +
                     "); playing it anyway, it may go differently");
    return true;
}

// The data folder, then the window unless the run is headless.
bool Session::OpenWindow() {
    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    if (ec || !std::filesystem::is_directory(options_.dataDir)) {
        Log::Error("cannot create the data folder " + options_.dataDir + ": " + ec.message());
        return Stop(2);
    }
    if (!options_.headless) {
        host_ = CreateWindowHost();
        if (!host_) {
            Log::Warning("this build has no window; running headless (see stillcut --help)");
        } else if (!host_->Open()) {
            Log::Error(
                "no window could be opened; run with --headless to play without a display, "
                "e.g. stillcut --headless --frames 300 --script run.jsonl (docs/command-line.md)");
            return Stop(1);
        }
    }
    headless_ = !host_;
    if (headless_ && !options_.screenshots.empty())
        Log::Warning("--screenshot needs a window; no screenshot is written");
    return true;
}

bool Session::StartPlatform() {
    PlatformOptions platformOptions;
    platformOptions.dataDir = options_.dataDir;
    platformOptions.channel = options_.channel;
    platformOptions.assetsDir = Resources::AssetsDir();
    DesktopPlatform& platform = platform_.emplace(platformOptions);
    platform.Start();
    // A run that would save into a folder it cannot write, or over another copy's saves, does not
    // start (the store said why). A replay saves nothing and plays on.
    const PreferenceStore::OpenProblem storeProblem = platform.Preferences().LastOpenProblem();
    if (!replaying_ && (storeProblem == PreferenceStore::OpenProblem::HeldByAnotherCopy ||
                        storeProblem == PreferenceStore::OpenProblem::FolderNotWritable)) {
        Log::Error("the data folder " + options_.dataDir + " cannot be saved to by this run; not starting");
        return Stop(2);
    }
    if (!options_.channelSettings.empty() &&
        !platform.LoadChannelSettings(options_.channelSettings, &channelSettings_)) {
        Log::Error("--channel-settings " + options_.channelSettings +
                   " cannot be applied whole; not starting");
        return Stop(2);
    }
    Services::Set(&platform.Channel(),
                  replaying_ ? static_cast<AnalyticsSdk*>(&replayAnalytics_) : &platform.Analytics(),
                  &platform.Publisher(), &platform.Crash(), &platform.Build());
    // Channel pages and the game's links open in the desktop's browser, only with a window.
    SystemBrowser::Enable(!headless_);
    platform.Channel().SetPageOpener([](const std::string& url) { SystemBrowser::Open(url); });
    servicesReset_.emplace();
    // Preferences given on the command line are written before anything reads them.
    for (const auto& [k, v] : options_.prefs) WritePref(platform.Preferences(), k, v);
    if (replaying_) ApplyReplayPrefs();
    return true;
}

// The replay starts from the recorded channel settings and preferences and never saves: the
// progress on disk stays what it was, whatever the replayed run earned.
void Session::ApplyReplayPrefs() {
    if (replayHeader_.contains("channelSettings") && replayHeader_["channelSettings"].is_object())
        platform_->Channel().LoadSettings(replayHeader_["channelSettings"], options_.replayPath + " line 1");
    PreferenceStore& store = platform_->Preferences();
    store.DeleteAll();
    for (const auto& [k, v] : replayHeader_["prefs"].items()) {
        if (v.is_number_integer())
            store.SetInt(k, v.get<int>());
        else if (v.is_number_float())
            store.SetFloat(k, static_cast<float>(v.get<double>()));
        else
            store.SetString(k, v.get<std::string>());
    }
    store.SetReadOnly(true);
}

// The project's settings for this run, and the seed: the given one, else 1 headless and the
// clock in a window.
void Session::SeedRandom() {
    ProjectSettings& settings = ProjectSettings::Get();
    settingsRestore_.emplace(settings);
    settings.Load(Resources::AssetsDir() + "/ProjectSettings.json");
    seed_ = options_.seed.value_or(
        headless_
            ? 1ull
            : static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    Random::InitState(seed_);
}

bool Session::SetUpRecording() {
    // A window run keeps its recording in the data folder: a crash report can name it, and the
    // win screen can play the level again from it.
    bool defaultRecording = false;
    if (host_ && !replaying_ && options_.recordPath.empty()) {
        std::error_code dirError;
        std::filesystem::create_directories(options_.dataDir + "/recordings", dirError);
        options_.recordPath = options_.dataDir + "/recordings/last-run.jsonl";
        defaultRecording = true;
    }
    if (!options_.recordPath.empty()) {
        nlohmann::json header;
        header["version"] = kRecordingVersion;
        header["content"] = ContentHash(Resources::AssetsDir());
        header["seed"] = seed_;
        header["scene"] = options_.scene;
        header["channel"] = platform_->Channel().ChannelName();
        header["prefs"] = PrefsJson(platform_->Preferences());
        header["autoplay"] = options_.autoplay;
        header["autoplayStay"] = options_.autoplayStay;
        header["channelSettings"] = channelSettings_;
        if (!recorder_.Open(options_.recordPath, header)) {
            if (!defaultRecording) {
                Log::Error("cannot write the recording " + options_.recordPath);
                return Stop(2);
            }
            Log::Warning("cannot write the recording " + options_.recordPath + "; this run is not recorded");
        }
        std::error_code pathError;
        const auto absolute = std::filesystem::absolute(options_.recordPath, pathError);
        if (recorder_.IsOpen())
            platform_->Crash().SetRecordingPath(pathError ? options_.recordPath : absolute.string());
    }
    // A replay offers the level's replay as the recorded run did (it kept a recording, this one),
    // so its screens are the recorded ones; only a run that records can play one.
    SessionReplay::Begin(recorder_.IsOpen() || replaying_, recorder_.IsOpen() && !replaying_);
    sessionReplayEnd_.emplace();
    Recorder::SetActive(recorder_.IsOpen() ? &recorder_ : nullptr);
    recorderReset_.emplace();
    return true;
}

bool Session::LoadFirstScene() {
    World& world = world_.emplace();
    world.time.fixedDeltaTime = 0.02f;
    world.SetSceneList(ProjectSettings::Get().scenes);
    for (const BootHook& hook : BootHooks()) hook(options_);
    if (!world.LoadSceneNow(options_.scene)) {
        Log::Error("scene " + std::to_string(options_.scene) + " cannot be loaded");
        return Stop(1);
    }
    return true;
}

void Session::SetUpScriptPlayer() {
    scriptOrigin_ = replaying_ ? options_.replayPath : options_.scriptPath;
    frameLength_ = options_.dt;
    if (!replaying_) return;
    // Put in where the recording took the input (Recording.h), after the bot, so the frame
    // reads exactly what the recorded one read.
    Recorder::SetReplayInput([this] {
        Input::Reset();
        Gamepad::Reset();
        TextInput::Clear();
        Input::RestoreJoystickOverride(replayJoystick_);
        for (const std::string& k : replayHeld_) Input::SetKeyHeld(k, true);
        Gamepad::SetLeftStick(replayStick_);
        for (const ScriptLine* l : replayEvents_) ApplyEvent(*l);
    });
}

bool Session::ApplyLines(long frame) {
    const auto& lines = script_.lines;
    bool quit = false;
    replayEvents_.clear();
    while (next_ < lines.size() && lines[next_].frame == frame && !quit) {
        const ScriptLine& l = lines[next_++];
        quit = l.kind == ScriptLine::Kind::Quit;
        ApplyLine(l, frame);
    }
    while (next_ < lines.size() && lines[next_].frame < frame) ++next_;
    return quit;
}

// A replay keeps what the line sets and puts it in where the recording took the input; a script
// sets it at once.
void Session::ApplyLine(const ScriptLine& l, long frame) {
    switch (l.kind) {
        case ScriptLine::Kind::Joystick:
            if (replaying_)
                replayJoystick_ = l.joystick;
            else
                Input::SetJoystickOverride(l.joystick);
            break;
        case ScriptLine::Kind::Key:
        case ScriptLine::Kind::Click:
        case ScriptLine::Kind::Pointer:
        case ScriptLine::Kind::Text:
            if (replaying_)
                replayEvents_.push_back(&l);
            else
                ApplyEvent(l);
            break;
        case ScriptLine::Kind::Held:
            if (replaying_)
                replayHeld_ = l.keys;
            else {
                for (const std::string& k : std::vector<std::string>(Input::HeldKeys()))
                    Input::SetKeyHeld(k, false);
                for (const std::string& k : l.keys) Input::SetKeyHeld(k, true);
            }
            break;
        case ScriptLine::Kind::Stick:
            if (replaying_)
                replayStick_ = l.at;
            else
                Gamepad::SetLeftStick(l.at);
            break;
        case ScriptLine::Kind::Dt:
            frameLength_ = l.dt;
            break;
        case ScriptLine::Kind::Recording:
            break;
        case ScriptLine::Kind::Dump:
            DumpLine(l, frame);
            break;
        case ScriptLine::Kind::Channel:
            platform_->Channel().LoadSettings(l.settings,
                                              scriptOrigin_ + " line " + std::to_string(l.lineNumber));
            recorder_.Channel(frame, l.settings);
            break;
        case ScriptLine::Kind::Quit:
            break;
    }
}

void Session::DumpLine(const ScriptLine& l, long frame) {
    if (replaying_) {
        if (options_.dumpDir.empty()) return;  // said once at start
        const std::string text =
            DumpWorld(*world_, frame, PrefsJson(platform_->Preferences())).dump(1, ' ') + '\n';
        if (std::string error; !WriteInside(options_.dumpDir, l.text, text, error)) {
            Log::Error(scriptOrigin_ + " line " + std::to_string(l.lineNumber) + ": dump " + error);
            exitCode_ = 2;
        }
        return;
    }
    std::ofstream out(l.text, std::ios::binary | std::ios::trunc);
    out << DumpWorld(*world_, frame, PrefsJson(platform_->Preferences()), l.dumpFilter).dump(1, ' ') << '\n';
    if (!out) {
        Log::Error("cannot write the dump " + l.text);
        exitCode_ = 2;
    }
}

// The recording up to the frame the level's end was shown, ending there, copied into `scratch`;
// the copy's path, empty when it cannot be written (said). `requestFrame` becomes its last frame.
std::string Session::CopyLevelRecording(const std::filesystem::path& scratch, long levelEnd,
                                        long& requestFrame) {
    const std::string file = (scratch / "level.jsonl").string();
    std::ifstream in(recorder_.Path(), std::ios::binary);
    std::string text, line;
    // The recording's lines are in frame order: the copy stops at the end's frame.
    const long stop = levelEnd < requestFrame ? levelEnd + 1 : requestFrame;
    while (std::getline(in, line)) {
        if (!text.empty()) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("frame") && j["frame"].is_number() &&
                j["frame"].get<double>() >= stop)
                break;
        }
        text += line + '\n';
    }
    text += nlohmann::json{{"frame", stop}, {"quit", true}}.dump() + '\n';
    std::error_code fileError;
    std::string error;
    std::filesystem::create_directory(scratch / "data", fileError);
    if (fileError || !WriteNewFile(file, text, error)) {
        Log::Error("回放: cannot write the level's recording: " + (fileError ? fileError.message() : error));
        return {};
    }
    requestFrame = stop;
    return file;
}

// The replay is a process of its own with a scratch data folder, so it cannot touch this one's
// progress. The scratch folder is new and this user's only, so nothing another user planted in
// the temporary folder can take the files or swap the recording the replay plays.
void Session::PlayLevelAgain(long levelStart, long levelEnd, long requestFrame) {
    recorder_.Flush();
    std::error_code fileError;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(fileError);
    std::string error;
    const std::string madeFolder =
        fileError ? std::string() : MakePrivateFolder(tmp.string(), "stillcut-replay-", error);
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
    const std::string file = CopyLevelRecording(scratch, levelEnd, requestFrame);
    if (file.empty()) return;
    std::vector<std::string> args{"--replay",      file,
                                  "--replay-from", std::to_string(levelStart),
                                  "--data-dir",    (scratch / "data").string(),
                                  "--assets",      Resources::AssetsDir()};
    if (headless_) args.push_back("--headless");
    if (!options_.logPath.empty()) args.insert(args.end(), {"--log", options_.logPath});
    if (options_.verbose) args.push_back("--verbose");
    Log::Info("回放: playing frames " + std::to_string(levelStart) + " to " + std::to_string(requestFrame) +
              " again");
    bool closed = false;
    const int code = SelfProcess::Run(args, [&] {
        if (!host_) return true;
        if (!host_->PollEvents()) {
            closed = true;
            return false;
        }
        host_->Present(*world_);
        return true;
    });
    // Whatever was pressed in this window meanwhile belongs to nobody.
    Input::EndFrame();
    if (closed) world_->RequestQuit();
    if (code == 0)
        Log::Info("回放: done; back where the level stopped");
    else if (!closed)
        Log::Error("回放: the replay ended with exit code " + std::to_string(code));
}

// Frames before the level, and frames of frozen time, go by unseen; behind time (many short
// frames), a frame is skipped rather than the pace lost.
bool Session::ShownInTime() {
    const World& world = *world_;
    if (!host_ || frame_ < *options_.replayFrom || !(world.time.deltaTime > 0)) return false;
    const auto now = std::chrono::steady_clock::now();
    if (!shownStart_) shownStart_ = now;
    shownTime_ += world.time.deltaTime;
    const auto due = *shownStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(shownTime_));
    if (due + std::chrono::milliseconds(50) < now) return false;
    std::this_thread::sleep_until(due);
    return true;
}

void Session::Present() {
    host_->Present(*world_);
    for (const auto& [n, file] : options_.screenshots)
        if (n == frame_ && !host_->Screenshot(file)) exitCode_ = 2;
}

bool Session::Step() {
    World& world = *world_;
    const bool showFromFrame = replaying_ && options_.replayFrom.has_value();
    // The browser calls this on every animation frame; one that comes before the game's
    // next frame is due does nothing (the page keeps showing the last one).
    if (host_ && !showFromFrame && !host_->FrameDue(world.time.targetFrameRate)) return true;
    const bool limitReached = options_.frames && frame_ >= *options_.frames;
    if (ApplyLines(frame_) || limitReached) return false;
    float dt = frameLength_;
    if (host_) {
        if (!host_->PollEvents()) return false;
        if (!showFromFrame) {
            const float paced = host_->PaceFrame(world.time.targetFrameRate);
            if (!replaying_) dt = paced;
        }
    } else if (!options_.headless) {
        // No window: keep the game's pace so a player watching the log sees it run in time.
        std::this_thread::sleep_for(std::chrono::duration<float>(dt));
    }
    recorder_.BeginFrame(frame_, dt);
    SessionReplay::SetFrame(frame_);
    platform_->Frame(dt);
    world.Frame(dt);
    bool show = showFromFrame ? ShownInTime() : true;
    // A frame a screenshot was asked for is always drawn.
    for (const auto& shot : options_.screenshots) show = show || shot.first == frame_;
    if (host_ && show) Present();
    Input::EndFrame();
    if (long levelStart = 0, levelEnd = 0, requestFrame = 0;
        SessionReplay::TakeRequest(levelStart, levelEnd, requestFrame))
        PlayLevelAgain(levelStart, levelEnd, requestFrame);
    ++frame_;
    return !world.QuitRequested();
}

int Session::Finish() {
    if (!options_.dumpPath.empty()) {
        std::ofstream out(options_.dumpPath, std::ios::binary | std::ios::trunc);
        out << DumpWorld(*world_, frame_, PrefsJson(platform_->Preferences()), options_.dumpFilter)
                   .dump(1, ' ')
            << '\n';
        if (!out) {
            Log::Error("cannot write the dump " + options_.dumpPath);
            exitCode_ = 2;
        }
    }
    if (recorder_.IsOpen() && !recorder_.End(frame_)) {
        Log::Error("cannot write the recording " + options_.recordPath);
        exitCode_ = 2;
    }
    world_->Quit();
    platform_->Quit();                     // the preference store is saved on every way out of the loop
    if (Log::FileFailed()) exitCode_ = 2;  // said on stderr when it happened
    return exitCode_;
}
}  // namespace

App::SetUp App::Start(RunSteps& run) {
    Session session(options_);
    if (!session.CheckOptions() || !session.ReadReplayHeader() || !session.OpenWindow() ||
        !session.StartPlatform())
        co_return run.Stop(session.stopCode);
    session.SeedRandom();
    if (!session.SetUpRecording() || !session.LoadFirstScene()) co_return run.Stop(session.stopCode);
    session.SetUpScriptPlayer();
    // One frame of the run; false once the run is over. The desktop calls it in a loop, the
    // browser from its animation frame (FrameLoop.h).
    run.step = [&session] { return session.Step(); };
    run.finish = [&session] { return session.Finish(); };
    // Suspended here for the whole run: the steps use the session, which stays alive in the
    // coroutine's own storage (not on the stack, which the browser's loop does not keep).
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
