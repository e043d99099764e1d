#pragma once
// Values chosen with each build and read once at start-up from assets/BuildSettings.json:
//   {
//     "crashReporterId": "...",          identifier the crash service knows this build by
//     "customerServiceNumber": "...",    shown to players who ask for help
//     "defaultChannel": "TapTap",        store channel when neither --channel nor the channel
//                                        settings name one
//     "pages": { "privacyPolicy": "https://...", "advertisingPartners": "https://..." }
//   }
// A missing or unreadable file, or a field of the wrong type, gets an error line; what could not
// be read keeps its built-in default.

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

struct BuildSettings {
    static constexpr const char* kFileName = "BuildSettings.json";

    std::string crashReporterId;
    std::string customerServiceNumber;
    std::string defaultChannel = "TapTap";
    std::map<std::string, std::string, std::less<>> pages;

    // The address of a named page, or empty.
    std::string Page(std::string_view name) const;

    static BuildSettings Load(const std::string& path);
    // `source` names the data in error lines (usually the file path).
    static BuildSettings FromJson(const nlohmann::json& data, std::string_view source);
    // assets/BuildSettings.json of this checkout.
    static std::string DefaultPath();
};

}  // namespace engine
