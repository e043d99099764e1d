#include "engine/app/Script.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/platform/DesktopChannelSdk.h"

namespace engine {

using json = nlohmann::json;

namespace {
bool ReadVec2(const json& v, vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return std::isfinite(out.x) && std::isfinite(out.y);
}
}  // namespace

std::string Script::Parse(const std::string& text, const std::string& origin, Script& out) {
    Script s;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const std::string where = origin + " line " + std::to_string(number) + ": ";
        json j;
        try {
            j = json::parse(line);
        } catch (const json::parse_error& e) {
            return where + "not JSON (" + e.what() + ")";
        }
        if (!j.is_object()) return where + "each line must be a JSON object";
        if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<long>() < 0)
            return where + "needs \"frame\": a whole number, 0 or more";
        ScriptLine sl;
        sl.frame = j["frame"].get<long>();
        sl.lineNumber = number;
        int actions = 0;
        for (const auto& [key, v] : j.items()) {
            if (key == "frame") continue;
            if (key == "at") {
                if (!j.contains("pointer")) return where + "\"at\" belongs to a \"pointer\" line";
                continue;
            }
            ++actions;
            if (key == "joystick") {
                sl.kind = ScriptLine::Kind::Joystick;
                if (!v.is_null()) {
                    vec2 d;
                    if (!ReadVec2(v, d)) return where + "\"joystick\" must be [x, y] or null";
                    sl.joystick = d;
                }
            } else if (key == "key") {
                sl.kind = ScriptLine::Kind::Key;
                if (!v.is_string() || v.get<std::string>().empty()) return where + "\"key\" must name a key";
                sl.text = v.get<std::string>();
            } else if (key == "click") {
                sl.kind = ScriptLine::Kind::Click;
                if (!v.is_string() || v.get<std::string>().empty()) return where + "\"click\" must be an entity path";
                sl.text = v.get<std::string>();
            } else if (key == "pointer") {
                sl.kind = ScriptLine::Kind::Pointer;
                if (!v.is_string() || (v != "down" && v != "move" && v != "up"))
                    return where + "\"pointer\" must be \"down\", \"move\" or \"up\"";
                sl.text = v.get<std::string>();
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
                sl.settings = v;
            } else if (key == "quit") {
                sl.kind = ScriptLine::Kind::Quit;
                if (v != true) return where + "\"quit\" must be true";
            } else {
                return where + "unknown command \"" + key + "\"";
            }
        }
        if (actions != 1) return where + "needs exactly one of joystick, key, click, pointer, channel, dump, quit";
        s.lines.push_back(std::move(sl));
    }
    std::stable_sort(s.lines.begin(), s.lines.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
    out = std::move(s);
    return {};
}

std::string Script::Load(const std::string& path, Script& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read script " + path;
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path, out);
}

}  // namespace engine
