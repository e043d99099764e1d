// libFuzzer target: a desktop channel settings document (assets/DesktopChannel.json, the file of
// --channel-settings, a script's channel line) is parsed and applied, and the SDK then serves
// every kind of request the game makes with what it was given: ads of each kind by every
// placement the document names, the interstitial rule at the ends of the level range, a countdown
// run out, the activity bridge and the pages.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopChannelSdk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetQuiet(true);
        return true;
    }();
    (void)quiet;
    nlohmann::json settings;
    std::string error;
    if (!engine::ParseJson(std::string(reinterpret_cast<const char*>(data), size), settings, error)) return 0;
    engine::MainThreadQueue queue;
    engine::DesktopChannelSdk sdk(queue);
    sdk.SetPageOpener([](const std::string&) {});
    sdk.LoadSettings(settings, "fuzz.json");

    // Every name the document uses, wherever it stands, and the game's own.
    std::vector<std::string> names = {"home_mfzs", "level_win", "load_msg", "banner", "*", ""};
    if (settings.is_object())
        for (const auto& [key, value] : settings.items())
            if (value.is_object())
                for (const auto& [name, ignored] : value.items()) names.push_back(name);
    int reported = 0;
    for (const std::string& name : names) {
        sdk.IsAdReady(name);
        for (int level : {INT_MIN, -1, 0, 1, 187, INT_MAX}) sdk.IsInterstitialAllowed(name, level);
        sdk.OpenAd(name, [&](int, const nlohmann::json&) { ++reported; }, nullptr);
        sdk.OpenAd(name, nullptr, nullptr);
        sdk.OpenNativeViewWhenReady({10, 10, 100, 50}, name);
        sdk.Tick(1.0);
        sdk.Close();
        sdk.AdText(name);
        sdk.CallActivity(name);
        sdk.CloseAd(name);
        queue.Drain();
    }
    // An overlay left showing runs its countdown out within the longest video allowed.
    sdk.OpenAd("home_mfzs", [&](int, const nlohmann::json&) { ++reported; }, nullptr);
    sdk.Tick(engine::DesktopChannelSdk::kMaxVideoSeconds);
    if (sdk.Overlay().kind == engine::AdOverlayKind::RewardedVideo) __builtin_trap();
    sdk.ShowExitDialog();
    sdk.Close();
    sdk.OpenMoreGames();
    sdk.OpenPrivacyPolicy();
    sdk.OpenUserAgreement();
    queue.Drain();
    return 0;
}
