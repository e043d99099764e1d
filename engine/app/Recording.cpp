#include "engine/app/Recording.h"

#include <algorithm>
#include <filesystem>

#include "engine/app/Script.h"
#include "engine/core/System.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/input/TextInput.h"

namespace engine {

namespace {
Recorder*& ActiveRecorder() {
    static Recorder* active = nullptr;
    return active;
}
std::function<void()>& ReplayInput() {
    static std::function<void()> apply;
    return apply;
}

// Floats go out as the double of the same value, which reads back to the very same float.
nlohmann::ordered_json Pair(vec2 v) { return {static_cast<double>(v.x), static_cast<double>(v.y)}; }

// Runs after the bot (order -200) has set this frame's thumb and before the canvas (-100) and the
// joystick read it: the one point where every source of input has written and nothing has read.
class RecordingTape final : public System {
public:
    explicit RecordingTape(World&) {}
    void FrameStart(World&) override {
        if (ReplayInput()) ReplayInput()();
        if (Recorder* r = Recorder::Active()) r->CaptureInput();
    }
};
STILLCUT_REGISTER_SYSTEM(RecordingTape, -150);
}  // namespace

std::string ContentHash(const std::string& assetsDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(assetsDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), assetsDir, ec).generic_string());
    std::sort(files.begin(), files.end());
    // FNV-1a, 64 bits: enough to tell two contents apart, and needs no library.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const char* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            h ^= static_cast<unsigned char>(data[i]);
            h *= 1099511628211ull;
        }
    };
    std::vector<char> buffer(1 << 16);
    for (const std::string& name : files) {
        mix(name.c_str(), name.size() + 1);
        std::ifstream in(fs::path(assetsDir) / name, std::ios::binary);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            mix(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    char hex[17];
    for (int i = 0; i < 16; ++i) hex[i] = "0123456789abcdef"[(h >> (60 - 4 * i)) & 0xf];
    hex[16] = '\0';
    return hex;
}

Recorder* Recorder::Active() { return ActiveRecorder(); }
void Recorder::SetActive(Recorder* recorder) { ActiveRecorder() = recorder; }
void Recorder::SetReplayInput(std::function<void()> apply) { ReplayInput() = std::move(apply); }

bool Recorder::Open(const std::string& path, const nlohmann::json& header) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) return false;
    path_ = path;
    nlohmann::ordered_json line;
    line["frame"] = 0;
    line["recording"] = header;
    Line(std::move(line));
    return !failed_;
}

void Recorder::Line(nlohmann::ordered_json line) {
    if (!out_.is_open()) return;
    out_ << line.dump() << '\n';
    if (!out_) failed_ = true;
}

void Recorder::BeginFrame(long frame, float dt) {
    // A crash mid-run leaves every frame before it on disk.
    if (out_.is_open()) out_.flush();
    frame_ = frame;
    if (dt_ && *dt_ == dt) return;
    dt_ = dt;
    Line({{"frame", frame}, {"dt", static_cast<double>(dt)}});
}

void Recorder::CaptureInput() {
    const std::optional<vec2> joystick = Input::JoystickOverride();
    if (!joystickKnown_ || joystick != joystick_) {
        joystickKnown_ = true;
        joystick_ = joystick;
        Line({{"frame", frame_}, {"joystick", joystick ? Pair(*joystick) : nlohmann::ordered_json(nullptr)}});
    }
    // Keys no script may name are read by nothing either: they are left out.
    std::vector<std::string> held;
    for (const std::string& k : Input::HeldKeys())
        if (Script::IsKeyName(k)) held.push_back(k);
    if (held != held_) {
        held_ = held;
        Line({{"frame", frame_}, {"held", held}});
    }
    if (const vec2 stick = Gamepad::RawLeftStick(); stick != stick_) {
        stick_ = stick;
        Line({{"frame", frame_}, {"stick", Pair(stick)}});
    }
    for (const std::string& k : Input::KeysDown())
        if (Script::IsKeyName(k)) Line({{"frame", frame_}, {"key", k}});
    for (const PointerEvent& e : Input::PointerEvents()) {
        nlohmann::ordered_json line{{"frame", frame_},
                                    {"pointer", e.phase == PointerPhase::Down   ? "down"
                                                : e.phase == PointerPhase::Move ? "move"
                                                                                : "up"},
                                    {"at", Pair(e.position)}};
        if (e.pointerId != 0) line["id"] = e.pointerId;
        Line(std::move(line));
    }
    for (const std::string& c : Input::Clicks()) Line({{"frame", frame_}, {"click", c}});
    // Typed text waits in its queue for the UI system, which takes it after this point.
    if (const std::string& typed = TextInput::Peek(); !typed.empty()) Line({{"frame", frame_}, {"text", typed}});
}

void Recorder::Channel(long frame, const nlohmann::json& settings) {
    nlohmann::ordered_json line{{"frame", frame}};
    line["channel"] = settings;
    Line(std::move(line));
}

bool Recorder::End(long frame) {
    if (!out_.is_open()) return !failed_;
    Line({{"frame", frame}, {"quit", true}});
    out_.close();
    if (!out_) failed_ = true;
    return !failed_;
}

}  // namespace engine
