/*
 * Runs the SDK against a temporary folder and reads back the file it wrote, one JSON object per
 * line. Events pass from ProgressionEvent to the file only after Initialize, and a second run in
 * the same folder adds to what the first one left. The failure test checks that a data folder that
 * can't be used produces a single error, however many events follow.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/DesktopAnalyticsSdk.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

std::vector<nlohmann::json> ReadEvents(const std::string& path) {
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    // parse throws on a line that is not one whole JSON document, so a torn or blank line fails
    // the calling test.
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
    return events;
}

TEST(DesktopAnalyticsSdk, EventsAreAppendedAsJsonLines) {
    test::TempDir dir;
    const std::string data = dir.Sub("data");  // created on initialisation
    {
        LogCapture cap;
        DesktopAnalyticsSdk sdk(data);
        sdk.ProgressionEvent(ProgressionStatus::Start, "lvl0");  // too early: dropped
        EXPECT_TRUE(cap.Contains("lvl0"));
        sdk.Initialize();
        sdk.Initialize();  // every level load calls it again
        sdk.ProgressionEvent(ProgressionStatus::Start, "lvl1");
        sdk.ProgressionEvent(ProgressionStatus::Complete, "lvl1");
        // Non-ASCII text and embedded quotes must come back unchanged, which needs proper JSON
        // escaping on the way out.
        sdk.ProgressionEvent(ProgressionStatus::Fail, "关卡 \"2\"");
    }
    {
        DesktopAnalyticsSdk nextRun(data);
        nextRun.Initialize();
        nextRun.ProgressionEvent(ProgressionStatus::Start, "lvl2");
    }
    const auto events = ReadEvents(dir.Sub("data/analytics.jsonl"));
    struct Expected {
        const char* event;
        const char* status;
        const char* name;
        int seq;
    };
    // The dropped "lvl0" uses up no sequence number and the repeated Initialize writes nothing, so
    // the first run is numbered 1 to 4. The second run starts again at 1 behind it.
    const Expected expected[] = {
        {"initialize", nullptr, nullptr, 1},    {"progression", "start", "lvl1", 2},
        {"progression", "complete", "lvl1", 3}, {"progression", "fail", "关卡 \"2\"", 4},
        {"initialize", nullptr, nullptr, 1},    {"progression", "start", "lvl2", 2},
    };
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i]["event"], expected[i].event);
        EXPECT_EQ(events[i]["seq"], expected[i].seq);
        EXPECT_TRUE(events[i]["time"].is_string());
        // The "initialize" rows hold null pointers here, which must not be compared as strings.
        if (expected[i].status) {
            EXPECT_EQ(events[i]["status"], expected[i].status);
            EXPECT_EQ(events[i]["name"], expected[i].name);
        }
    }
}

TEST(DesktopAnalyticsSdk, AnUnwritableFileIsReportedOnce) {
    test::TempDir dir;
    // A regular file at this path keeps the SDK from creating its data folder there.
    std::ofstream(dir.Sub("blocker")) << "a file where the folder should be";
    LogCapture cap;
    DesktopAnalyticsSdk sdk(dir.Sub("blocker"));
    sdk.Initialize();
    sdk.ProgressionEvent(ProgressionStatus::Start, "lvl1");
    sdk.ProgressionEvent(ProgressionStatus::Fail, "lvl1");
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.ContainsError(sdk.FilePath()));
}

}  // namespace
}  // namespace engine
