// libFuzzer target: a recording as --replay reads it, fed whole files. What the parser accepts,
// the replay then takes from the header without further checks, so every field it reads must be
// there in the type it is read as (a trap says which property broke), and the channel settings it
// carries must apply.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/app/Script.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopChannelSdk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetQuiet(true);
        return true;
    }();
    (void)quiet;
    engine::Script script;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!engine::Script::Parse(text, "fuzz.jsonl", script).empty() || !script.IsRecording()) return 0;
    const nlohmann::json& header = script.lines.front().settings;
    // Each get throws (a crash for the fuzzer) when the field is not of its type.
    (void)header.at("seed").get<unsigned long long>();
    (void)header.at("scene").get<int>();
    (void)header.at("channel").get<std::string>();
    (void)header.at("version").get<int>();
    (void)header.at("content").get<std::string>();
    (void)header.value("autoplay", false);
    (void)header.value("autoplayStay", false);
    for (const auto& [key, v] : header.at("prefs").items()) {
        if (v.is_number_integer()) {
            (void)v.get<int>();
        } else if (v.is_number_float()) {
            // A preference float is a float: a value beyond its range would not survive the cast.
            const double d = v.get<double>();
            if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) __builtin_trap();
        } else {
            (void)v.get<std::string>();
        }
    }
    if (header.contains("channelSettings") && header["channelSettings"].is_object()) {
        engine::MainThreadQueue queue;
        engine::DesktopChannelSdk sdk(queue);
        if (!sdk.LoadSettings(header["channelSettings"], "fuzz.jsonl line 1")) __builtin_trap();
    }
    // Lines come in frame order, the header first.
    for (size_t i = 1; i < script.lines.size(); ++i)
        if (script.lines[i].frame < script.lines[i - 1].frame) __builtin_trap();
    return 0;
}
