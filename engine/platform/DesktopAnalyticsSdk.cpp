/*
 * Appends analytics events to a file, one JSON object per line. Initialize has to come first: it
 * opens the file, and events before it are dropped. Append does the writing for both event kinds,
 * and after the first failure it does nothing for the rest of the object's life.
 */
#include "engine/platform/DesktopAnalyticsSdk.h"

#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

const char* StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    return "?";
}

std::string UtcTime() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

}  // namespace

DesktopAnalyticsSdk::DesktopAnalyticsSdk(std::string dataFolder)
    : dataDir(std::move(dataFolder)), path((std::filesystem::path(dataDir) / kFileName).string()) {}

void DesktopAnalyticsSdk::Initialize() {
    if (initialized) return;
    // Set before the open is tried, so a failed open is not retried; later events then stop at the
    // failed flag in Append.
    initialized = true;
    std::error_code ec;
    // The error code overload reports failure without throwing; a folder that could not be made
    // shows up as a failed open below.
    std::filesystem::create_directories(dataDir, ec);
    out.open(path, std::ios::out | std::ios::app | std::ios::binary);
    if (!out) {
        Log::Error("Analytics: cannot open " + path + "; events of this run are not recorded");
        failed = true;
        return;
    }
    Append(nlohmann::json{{"event", "initialize"}});
}

void DesktopAnalyticsSdk::ProgressionEvent(ProgressionStatus status, std::string_view name) {
    if (!initialized) {
        Log::Warning("Analytics: progression event \"" + std::string(name) +
                     "\" before initialisation; dropped");
        return;
    }
    Append(nlohmann::json{
        {"event", "progression"}, {"status", StatusName(status)}, {"name", std::string(name)}});
}

void DesktopAnalyticsSdk::Append(nlohmann::json event) {
    if (failed) return;
    // Incremented first, so the event written by Initialize gets 1.
    event["seq"] = ++seq;
    event["time"] = UtcTime();
    // Invalid UTF-8 in a name is replaced rather than making the event vanish.
    out << event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushing before the check reveals write errors that buffering would hide until a later
    // event.
    out.flush();
    if (!out) {
        Log::Error("Analytics: writing to " + path + " failed; events of this run are not recorded");
        failed = true;
    }
}

}  // namespace engine
