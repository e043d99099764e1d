#pragma once
// The SDK of the store channel the build is published in, as the game uses it: who we are
// (project id, channel name), advertisements by placement name, level statistics, the channel's
// own exit dialog and web pages, and a bridge to the host activity. Each store build has its own
// implementation; the desktop one (DesktopChannelSdk) is driven by settings.
//
// Every completion callback and incoming activity message runs on the main thread, from the
// MainThreadQueue, never inside the call that caused it: callers may rely on their own state
// being unchanged until the next frame's drain.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// A screen area in window pixels, origin at the lower-left corner, Y up.
struct ScreenRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// Result codes handed to an advertisement's completion callback. Only Completed means a rewarded
// video was watched to the end; callers must treat every other value alike, since each channel
// has codes of its own.
namespace AdResult {
constexpr int Completed = 0;
constexpr int ClosedEarly = 1;
constexpr int NotAvailable = 2;
}  // namespace AdResult

// result: see AdResult. details: whatever the channel reports with it (callers may ignore it).
using AdCallback = std::function<void(int result, const nlohmann::json& details)>;
using ActivityMessageHandler = std::function<void(const std::string& name, const std::string& argument)>;

class ChannelSdk {
public:
    virtual ~ChannelSdk() = default;

    virtual std::string ProjectId() const = 0;
    virtual std::string ChannelName() const = 0;

    // Advertisements. A placement is a name the channel's back office knows.
    virtual bool IsAdReady(std::string_view placement) = 0;
    // Shows the placement (rewarded video, interstitial or banner, as the channel has it set up).
    // onDone may be empty; `extra` goes to the channel unchanged (null when the caller has none).
    virtual void OpenAd(std::string_view placement, AdCallback onDone, const nlohmann::json& extra) = 0;
    // Removes the banner, native view or advertisement of that placement.
    virtual void CloseAd(std::string_view placement) = 0;
    // Native views sit in a screen area the caller reserves: now (if one is ready) or as soon as
    // the channel has one.
    virtual void OpenNativeView(const ScreenRect& area, std::string_view placement) = 0;
    virtual void OpenNativeViewWhenReady(const ScreenRect& area, std::string_view placement) = 0;
    // The channel's pacing of interstitials: may this placement be shown at this level index?
    virtual bool IsInterstitialAllowed(std::string_view placement, int level) = 0;

    // Level statistics, by the level's statistics name.
    virtual void LevelStarted(std::string_view level) = 0;
    virtual void LevelFinished(std::string_view level, std::string_view detail) = 0;
    virtual void LevelFailed(std::string_view level, std::string_view detail) = 0;

    // Some channels insist on their own exit dialog; the game then shows it instead of its own.
    virtual bool HasExitDialog() const = 0;
    virtual void ShowExitDialog() = 0;

    virtual void OpenMoreGames() = 0;
    virtual void OpenPrivacyPolicy() = 0;
    virtual void OpenUserAgreement() = 0;

    // Calls a method of the host activity by name and returns its answer ("" for none).
    virtual std::string CallActivity(std::string_view method) = 0;
    // Messages the host activity sends on its own (for example a reward after a visit elsewhere).
    virtual void SetActivityMessageHandler(ActivityMessageHandler handler) = 0;
};

}  // namespace engine
