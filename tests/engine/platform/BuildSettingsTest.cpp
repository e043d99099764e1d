/*
 * Checks how build settings are read from JSON, through the path-based Load and the in-memory
 * FromJson. Each test captures the log while reading and then inspects the returned object,
 * because a failed read shows up as a logged error beside default values. The expected fallback
 * for the channel is "TapTap", while the other settings fall back to empty.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/BuildSettings.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

TEST(BuildSettings, TheShippedFileHasEverySetting) {
    LogCapture cap;
    BuildSettings settings = BuildSettings::Load(BuildSettings::DefaultPath());
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
    EXPECT_FALSE(settings.crashReporterId.empty());
    EXPECT_FALSE(settings.customerServiceNumber.empty());
    EXPECT_EQ(settings.defaultChannel, "TapTap");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // an empty page gives npos and fails it.
    EXPECT_EQ(settings.Page("privacyPolicy").rfind("https://", 0), 0u);
    EXPECT_EQ(settings.Page("advertisingPartners").rfind("https://", 0), 0u);
    EXPECT_EQ(settings.Page("nothing"), "");
}

TEST(BuildSettings, UnreadableFilesGiveDefaultsWithAnError) {
    test::TempDir dir;
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // opens the file.
    std::ofstream(dir.Sub("broken.json")) << "{ \"crashReporterId\": ";
    std::ofstream(dir.Sub("list.json")) << "[1, 2]";
    for (const std::string& path : {dir.Sub("missing.json"), dir.Sub("broken.json"), dir.Sub("list.json")}) {
        SCOPED_TRACE(path);
        LogCapture cap;
        BuildSettings settings = BuildSettings::Load(path);
        EXPECT_TRUE(cap.ContainsError(path));
        EXPECT_EQ(settings.defaultChannel, "TapTap");
        EXPECT_TRUE(settings.crashReporterId.empty());
        EXPECT_TRUE(settings.pages.empty());
    }
}

TEST(BuildSettings, BadFieldsAreNamedAndTheRestIsRead) {
    // Mixes three wrong types (a number, a null and a nested array) with two good strings, which
    // must survive their bad neighbours.
    const auto data = nlohmann::json::parse(R"({
        "crashReporterId": 12345,
        "customerServiceNumber": "10001",
        "defaultChannel": null,
        "pages": {"privacyPolicy": "https://a.test/p", "advertisingPartners": ["no"]}
    })");
    LogCapture cap;
    BuildSettings settings = BuildSettings::FromJson(data, "settings.json");
    EXPECT_TRUE(cap.ContainsError("settings.json: \"crashReporterId\""));
    EXPECT_TRUE(cap.ContainsError("settings.json: \"defaultChannel\""));
    EXPECT_TRUE(cap.ContainsError("settings.json: \"pages.advertisingPartners\""));
    EXPECT_TRUE(settings.crashReporterId.empty());
    EXPECT_EQ(settings.customerServiceNumber, "10001");
    EXPECT_EQ(settings.defaultChannel, "TapTap");
    EXPECT_EQ(settings.Page("privacyPolicy"), "https://a.test/p");
    EXPECT_EQ(settings.Page("advertisingPartners"), "");
}

}  // namespace
}  // namespace engine
