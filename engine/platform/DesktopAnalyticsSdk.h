#pragma once
// Analytics for desktop builds and headless runs: every event is appended as one JSON line to
// analytics.jsonl in the data folder, flushed at once so a crash loses none of them.
//   {"event":"initialize","seq":1,"time":"2024-05-01T10:00:00Z"}
//   {"event":"progression","name":"lvl3","seq":2,"status":"start","time":"..."}
// "seq" counts the events of one process; "status" is start, complete or fail.

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/platform/AnalyticsSdk.h"

namespace engine {

class DesktopAnalyticsSdk final : public AnalyticsSdk {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    explicit DesktopAnalyticsSdk(std::string dataFolder);

    void Initialize() override;
    // Events before Initialize are dropped with a warning, as a real SDK would drop them.
    void ProgressionEvent(ProgressionStatus status, std::string_view name) override;

    bool IsInitialized() const { return initialized; }
    const std::string& FilePath() const { return path; }

private:
    void Append(nlohmann::json event);

    std::string dataDir;
    std::string path;
    std::ofstream out;
    bool initialized = false;
    bool failed = false;  // the file could not be written: said once, not every event
    std::uint64_t seq = 0;
};

}  // namespace engine
