/*
 * Turns a JSON settings file into a BuildSettings value. Load reads and parses the text, then
 * hands it to FromJson, which overwrites a default-constructed object field by field. Failures are
 * only logged, so a caller cannot tell a default from a value that was read.
 */
#include "engine/platform/BuildSettings.h"


#include "engine/core/BoundedFile.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

void Bad(std::string_view source, const std::string& field, const char* expected) {
    Log::Error("Build settings: " + std::string(source) + ": \"" + field + "\" should be " + expected +
               "; using the default");
}

// An absent field is skipped silently, while an explicit null counts as a wrong type and is
// logged. An empty string is accepted, so "defaultChannel": "" replaces "TapTap".
void ReadString(const nlohmann::json& data, std::string_view source, const char* field, std::string& out) {
    auto it = data.find(field);
    if (it == data.end()) return;
    if (!it->is_string()) return Bad(source, field, "a string");
    out = it->get<std::string>();
}

}  // namespace

// An unknown page and one listed with an empty address look the same to the caller.
std::string BuildSettings::Page(std::string_view name) const {
    auto it = pages.find(name);
    return it == pages.end() ? std::string() : it->second;
}

std::string BuildSettings::DefaultPath() {
    return std::string(STILLCUT_ASSETS_DIR) + "/" + kFileName;
}

BuildSettings BuildSettings::FromJson(const nlohmann::json& data, std::string_view source) {
    BuildSettings settings;
    // Without this check an array or number would yield defaults with no error line, since find on
    // a non-object returns end().
    if (!data.is_object()) {
        Log::Error("Build settings: " + std::string(source) + " should hold a JSON object; using defaults");
        return settings;
    }
    ReadString(data, source, "crashReporterId", settings.crashReporterId);
    ReadString(data, source, "customerServiceNumber", settings.customerServiceNumber);
    ReadString(data, source, "defaultChannel", settings.defaultChannel);
    if (auto it = data.find("pages"); it != data.end()) {
        if (!it->is_object()) {
            Bad(source, "pages", "an object of page names and addresses");
        } else {
            // Entries are judged singly: {"a": "x", "b": 5} keeps a and logs "pages.b".
            for (auto page = it->begin(); page != it->end(); ++page) {
                if (page->is_string())
                    settings.pages[page.key()] = page->get<std::string>();
                else
                    Bad(source, "pages." + page.key(), "a string");
            }
        }
    }
    return settings;
}

BuildSettings BuildSettings::Load(const std::string& path) {
    std::string text;
    // An empty cause means the read succeeded.
    if (std::string cause = ReadBoundedFile(path, kSettingsFile, text); !cause.empty()) {
        Log::Error("Build settings: cannot read " + path + " (" + cause + "); using defaults");
        return {};
    }
    nlohmann::json data;
    if (std::string err; !ParseJson(text, data, err)) {
        Log::Error("Build settings: " + path + " is not valid JSON (" + err + "); using defaults");
        return {};
    }
    return FromJson(data, path);
}

}  // namespace engine
