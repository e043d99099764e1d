/*
 * Turns script text, one JSON object per line, into a list of checked `ScriptLine` entries ordered
 * by frame; recordings use the same format with a header line. `Load` reads the file and hands it
 * to `Parse`, which runs `ParseLines` and turns a stray JSON exception into a message. Errors
 * travel as returned text, where empty means success, and the caller's `Script` is replaced only
 * when the whole text is good. Names, ranges and settings are checked here, so a mistake shows up
 * before the run rather than at the frame that uses it.
 */
#include "engine/app/Script.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string_view>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonParse.h"
#include "engine/platform/DesktopChannelSdk.h"

namespace engine {

using json = nlohmann::json;

namespace {
// Leaves `out` untouched when it returns false. The bound also keeps both numbers well inside what
// the cast to float can hold.
bool ReadVec2(const json& v, vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    const double x = v[0].get<double>(), y = v[1].get<double>();
    // Pointer positions and deflections are small; anything near the float limit is a typo.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9) return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}
}  // namespace

// Checks only the shape of the path: "/a", "a/" and "a//b" are refused, "a/b" passes. Whether such
// an entity exists is not asked.
std::string Script::CheckDumpEntity(const std::string& path) {
    // A path with an empty name would match nothing and leave the dump silently without it.
    if (path.empty() || path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)
        return "a dump's entity must be a path of names separated by '/', not \"" + path + "\"";
    return {};
}

// Asks the registry as it stands at the time of the call, so component types have to be registered
// before a script that names them is parsed.
std::string Script::CheckDumpComponent(const std::string& type) {
    // A misspelt type would leave every entity without components and the test reading nothing.
    if (!ComponentRegistry::Has(type)) return "a dump's component \"" + type + "\" is no component type";
    return {};
}

// `Recorder::CaptureInput` filters keys through this same test, so a recording holds only key
// names the parser accepts. Changing the names here changes both sides.
bool Script::IsKeyName(const std::string& name) {
    // The names the desktop window reports (SDL's key names, lower case): a key line with any
    // other name would press a key no code ever reads.
    static const char* named[] = {"escape", "return", "backspace", "tab",       "space",    "delete",
                                  "insert", "home",   "end",       "page up",   "page down", "up",
                                  "down",   "left",   "right",     "left shift", "right shift",
                                  "left ctrl", "right ctrl", "left alt", "right alt", "mouse right",
                                  "mouse middle"};
    for (const char* n : named)
        if (name == n) return true;
    // Only unshifted characters count: "a" and "/" pass, "A" and "?" do not.
    if (name.size() == 1) {
        const char c = name[0];
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::string_view("`-=[]\\;',./").find(c) !=
                                                                         std::string_view::npos;
    }
    // Accepts f1 to f12: "f12" builds n as 1, then 12; "f13" is out of range and "f01" fails on
    // its leading zero. A bare "f" was already answered as a letter above.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return false;
            n = n * 10 + (name[i] - '0');
        }
        return name[1] != '0' && n >= 1 && n <= 12;
    }
    return false;
}

namespace {
// What a player of the recording reads from its header: each field there with its type.
std::string CheckHeader(const json& h) {
    long long n = 0;
    // `contains` has to come first in each of these tests: `operator[]` on a const JSON object is
    // undefined for a missing key. `n` only receives the number; the range check is what matters.
    if (!h.contains("version") || !h["version"].is_number_integer() || !JsonInt(h["version"], 1, 1000000, n))
        return "the recording's \"version\" must be a whole number from 1";
    if (!h.contains("content") || !h["content"].is_string()) return "the recording's \"content\" must be its content hash";
    // The parser marks a whole number without a minus sign as unsigned, so -1 and 1.0 both fail
    // here, while seeds above the range of long long still pass.
    if (!h.contains("seed") || !h["seed"].is_number_unsigned()) return "the recording's \"seed\" must be a whole number, 0 or more";
    if (!h.contains("scene") || !h["scene"].is_number_integer() || !JsonInt(h["scene"], 0, 1000000, n))
        return "the recording's \"scene\" must be a scene number";
    if (!h.contains("channel") || !h["channel"].is_string()) return "the recording's \"channel\" must be a channel name";
    if (!h.contains("prefs") || !h["prefs"].is_object()) return "the recording's \"prefs\" must be an object";
    // Unlike the fields above, these two may be missing; only a wrong type is refused.
    for (const char* flag : {"autoplay", "autoplayStay"})
        if (h.contains(flag) && !h[flag].is_boolean()) return std::string("the recording's \"") + flag + "\" must be true or false";
    // Whole numbers must fit an int: 3000000000 is refused, while 3e9 is parsed as a float and
    // passes. Booleans, null, lists and objects are refused.
    for (const auto& [k, v] : h["prefs"].items()) {
        if (!(v.is_number_integer() && JsonInt(v, INT_MIN, INT_MAX, n)) && !v.is_number_float() && !v.is_string())
            return "the recording's preference \"" + k + "\" must be an int, a float or text";
        // The store keeps single-precision floats: a larger number would play as something else.
        if (v.is_number_float() && !(std::fabs(v.get<double>()) <= std::numeric_limits<float>::max()))
            return "the recording's preference \"" + k + "\" is " + v.dump() +
                   ", out of the range of the float the game keeps it in";
    }
    // Null counts the same as a missing field. Settings that are present are loaded into a
    // throwaway SDK object purely to learn whether they are acceptable.
    if (h.contains("channelSettings") && !h["channelSettings"].is_null()) {
        if (!h["channelSettings"].is_object()) return "the recording's \"channelSettings\" must be an object";
        DesktopChannelSdk check;
        if (!check.LoadSettings(h["channelSettings"], "the recording's channelSettings"))
            return "bad \"channelSettings\" (see the errors above)";
    }
    return {};
}

// Stops at the first bad line and names it by origin and number. Builds the result in `s`, so
// `out` keeps its old content on every error return and when a JSON exception leaves the function.
std::string ParseLines(const std::string& text, const std::string& origin, Script& out) {
    Script s;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines are counted before they are skipped, so the numbers in messages match what
        // an editor shows.
        ++number;
        // The \r is in the set because getline leaves it at the end of lines from a file with
        // Windows line endings.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const std::string where = origin + " line " + std::to_string(number) + ": ";
        json j;
        if (std::string err; !ParseJson(line, j, err)) return where + "not JSON (" + err + ")";
        if (!j.is_object()) return where + "each line must be a JSON object";
        long long frame = -1;
        if (!j.contains("frame") || !j["frame"].is_number_integer() ||
            !JsonInt(j["frame"], 0, std::numeric_limits<long>::max(), frame))
            return where + "needs \"frame\": a whole number, 0 or more";
        ScriptLine sl;
        sl.frame = static_cast<long>(frame);
        sl.lineNumber = number;
        // Counts the commands on the line. Keys that merely describe a command leave the loop body
        // before the count goes up.
        int actions = 0;
        // The object yields its keys in sorted order, not file order, so "at" is seen before
        // "pointer". That is why the describing keys look for their command with `j.contains`
        // instead of at `sl.kind`.
        for (const auto& [key, v] : j.items()) {
            if (key == "frame") continue;
            // Only the owner is checked here; the value is read in the "pointer" branch, which
            // also covers a line where it is missing.
            if (key == "at") {
                if (!j.contains("pointer")) return where + "\"at\" belongs to a \"pointer\" line";
                continue;
            }
            if (key == "entities" || key == "components") {
                if (!j.contains("dump")) return where + "\"" + key + "\" belongs to a \"dump\" line";
                if (!v.is_array() || v.empty())
                    return where + "\"" + key + "\" must be a list of " +
                           (key == "entities" ? "entity paths" : "component types");
                for (const json& item : v) {
                    // An item that is not a string becomes an empty name and so goes through the
                    // same check as a misspelt one.
                    const std::string name = item.is_string() ? item.get<std::string>() : std::string();
                    const std::string err = key == "entities" ? Script::CheckDumpEntity(name) : Script::CheckDumpComponent(name);
                    if (!err.empty()) return where + err;
                    (key == "entities" ? sl.dumpFilter.entities : sl.dumpFilter.components).push_back(name);
                }
                continue;
            }
            // Optional, since the recorder writes "id" only for pointers other than 0.
            if (key == "id") {
                long long id = 0;
                if (!j.contains("pointer")) return where + "\"id\" belongs to a \"pointer\" line";
                if (!v.is_number_integer() || !JsonInt(v, 0, 1000, id))
                    return where + "\"id\" must be a pointer number from 0 to 1000";
                sl.pointerId = static_cast<int>(id);
                continue;
            }
            // From here on the key is a command or unknown.
            // {"frame":3,"pointer":"down","at":[10,20],"id":1} counts one,
            // {"frame":3,"key":"space","click":"a"} counts two and is refused after the loop.
            ++actions;
            if (key == "joystick") {
                sl.kind = ScriptLine::Kind::Joystick;
                // Null is a valid value: the recorder writes it when no joystick override is set.
                // `sl.joystick` then stays as constructed.
                if (!v.is_null()) {
                    vec2 d;
                    if (!ReadVec2(v, d)) return where + "\"joystick\" must be [x, y] or null";
                    sl.joystick = d;
                }
            } else if (key == "key") {
                sl.kind = ScriptLine::Kind::Key;
                // The type test stands before `get`, which throws on a value that is not a string.
                if (!v.is_string() || v.get<std::string>().empty()) return where + "\"key\" must name a key";
                sl.text = v.get<std::string>();
                if (!Script::IsKeyName(sl.text))
                    return where + "unknown key \"" + sl.text + "\" (key names are in docs/script-format.md)";
            } else if (key == "click") {
                sl.kind = ScriptLine::Kind::Click;
                if (!v.is_string() || v.get<std::string>().empty()) return where + "\"click\" must be an entity path";
                sl.text = v.get<std::string>();
            } else if (key == "pointer") {
                sl.kind = ScriptLine::Kind::Pointer;
                if (!v.is_string() || (v != "down" && v != "move" && v != "up"))
                    return where + "\"pointer\" must be \"down\", \"move\" or \"up\"";
                sl.text = v.get<std::string>();
                // Fetched from `j` because the loop passes over "at" without reading it; a pointer
                // line without a position is refused.
                if (!j.contains("at") || !ReadVec2(j["at"], sl.at))
                    return where + "a \"pointer\" line needs \"at\": [x, y] in canvas pixels";
            } else if (key == "dump") {
                sl.kind = ScriptLine::Kind::Dump;
                if (!v.is_string() || v.get<std::string>().empty()) return where + "\"dump\" must be a file name";
                sl.text = v.get<std::string>();
            } else if (key == "channel") {
                sl.kind = ScriptLine::Kind::Channel;
                if (!v.is_object()) return where + "\"channel\" must be an object of desktop channel settings";
                // Checked now on an SDK of its own, so a bad field stops the run before it starts.
                DesktopChannelSdk check;
                if (!check.LoadSettings(v, origin + " line " + std::to_string(number)))
                    return where + "bad \"channel\" settings (see the errors above)";
                // Kept as raw JSON; the SDK object used for the check goes away at the end of this
                // branch.
                sl.settings = v;
            } else if (key == "dt") {
                sl.kind = ScriptLine::Kind::Dt;
                // A window's frame may be far longer than a headless one (a stall, a debugger).
                if (!v.is_number() || !(v.get<double>() > 0) || v.get<double>() > 3600)
                    return where + "\"dt\" must be a frame length in seconds, more than 0 and at most 3600";
                sl.dt = static_cast<float>(v.get<double>());
            } else if (key == "held") {
                sl.kind = ScriptLine::Kind::Held;
                if (!v.is_array()) return where + "\"held\" must be a list of key names";
                // An empty list passes: it is what the recorder writes when the last held key is
                // let go.
                for (const json& k : v) {
                    if (!k.is_string() || !Script::IsKeyName(k.get<std::string>()))
                        return where + "\"held\" holds an unknown key name (key names are in docs/script-format.md)";
                    sl.keys.push_back(k.get<std::string>());
                }
            } else if (key == "stick") {
                sl.kind = ScriptLine::Kind::Stick;
                // The stick shares `sl.at` with the pointer position, so `sl.kind` has to be known
                // before that field is read.
                if (!ReadVec2(v, sl.at)) return where + "\"stick\" must be [x, y]";
            } else if (key == "recording") {
                sl.kind = ScriptLine::Kind::Recording;
                // `number` includes blank lines, so even an empty line above the header makes it
                // invalid.
                if (number != 1 || !s.lines.empty())
                    return where + "\"recording\" is the header of a recording and only its first line";
                if (!v.is_object()) return where + "\"recording\" must be an object";
                std::string err = CheckHeader(v);
                if (!err.empty()) return where + err;
                sl.settings = v;
            } else if (key == "text") {
                sl.kind = ScriptLine::Kind::Text;
                // What a keyboard types in one frame is short; the input queue holds 4096 bytes.
                if (!v.is_string() || v.get<std::string>().empty() || v.get<std::string>().size() > 4096)
                    return where + "\"text\" must be typed text, 1 to 4096 bytes of UTF-8";
                sl.text = v.get<std::string>();
            } else if (key == "quit") {
                sl.kind = ScriptLine::Kind::Quit;
                // Compares with the boolean itself, so false, 1 and "true" are all refused.
                if (v != true) return where + "\"quit\" must be true";
            } else {
                return where + "unknown command \"" + key + "\"";
            }
        }
        // Catches a line with no command, such as {"frame":3}, as well as one with several; with
        // two commands `sl` would hold a mix of both.
        if (actions != 1)
            return where + "needs exactly one of joystick, key, click, pointer, text, channel, dump, quit, dt, held, stick";
        s.lines.push_back(std::move(sl));
    }
    std::stable_sort(s.lines.begin(), s.lines.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
    out = std::move(s);
    return {};
}
}  // namespace

std::string Script::Parse(const std::string& text, const std::string& origin, Script& out) {
    try {
        // An exception passes by the assignment at the end of `ParseLines`, so `out` is unchanged
        // then too; the message below names only the origin, since the line number is lost.
        return ParseLines(text, origin, out);
    } catch (const json::exception& e) {
        // Every value is type-checked before it is read; this only catches what slips past.
        return origin + ": bad data (" + e.what() + ")";
    }
}

std::string Script::Load(const std::string& path, Script& out, const FileKind& kind) {
    // A folder would run as an empty script, a FIFO would hold the start for ever: only a regular
    // file of bounded size is read.
    std::string text;
    // A non-empty cause means the read failed. `kind` supplies the word for the file in the
    // message, so the same loader serves differently named kinds of file.
    if (std::string cause = ReadBoundedFile(path, kind, text); !cause.empty())
        return std::string("cannot read ") + kind.name + " " + path + ": " + cause;
    return Parse(text, path, out);
}

}  // namespace engine
