#pragma once
// The channel SDK of desktop builds and headless runs. Nothing leaves the machine: what a real
// channel decides (which placements are ready, what a video reports, when interstitials may run,
// what the host activity answers) is a setting, so tests and input scripts can choose it.
//
// Rewarded videos either complete on their own (auto mode, for headless runs and tests) or show
// as a full-screen overlay with a countdown and a close button (overlay mode, for a person at the
// window). This class only keeps the state; the UI layer draws Overlay(), BannerPlacement() and
// NativeViews(), forwards the close button to Close() and calls Tick() every frame.
//
// Main thread only, except that callbacks reach the game through the MainThreadQueue.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/ChannelSdk.h"
#include "engine/platform/MainThreadQueue.h"

namespace engine {

enum class AdOverlayKind { None, RewardedVideo, Interstitial, ExitDialog };

struct AdOverlay {
    AdOverlayKind kind = AdOverlayKind::None;
    std::string placement;
    double secondsLeft = 0;  // rewarded video only
};

struct NativeView {
    std::string placement;
    ScreenRect area;
};

class DesktopChannelSdk final : public ChannelSdk {
public:
    enum class PlacementKind { RewardedVideo, Interstitial, Banner, Native };
    enum class VideoMode { AutoComplete, Overlay };
    // An interstitial may show at level indices firstLevel, firstLevel + every, ...; every <= 0
    // refuses them all.
    struct InterstitialRule {
        int firstLevel = 0;
        int every = 1;
    };
    // The longest overlay countdown the settings may ask for.
    static constexpr double kMaxVideoSeconds = 3600;
    // Settings keys that stand for "every placement not listed".
    static constexpr const char* kAnyPlacement = "*";

    explicit DesktopChannelSdk(MainThreadQueue& mainQueue = MainThreadQueue::Main());

    // Settings, as a JSON object (see docs/platform-services.md). Bad fields get an error line
    // naming `source` and the field and keep their previous value; returns false if any was bad.
    bool LoadSettings(const nlohmann::json& settings, std::string_view source);
    // A missing or unreadable file gets an error line and leaves the settings as they were.
    // With `read`, the document as read (null when it could not be), so a caller that keeps it
    // (a recording's header) has what was applied without opening the file again.
    bool LoadSettingsFile(const std::string& path, nlohmann::json* read = nullptr);

    void SetProjectId(std::string id) { projectId = std::move(id); }
    void SetChannel(std::string name) { channel = std::move(name); }
    void SetDefaultReady(bool ready);
    void SetReady(std::string_view placement, bool ready);
    void SetPlacementKind(std::string_view placement, PlacementKind kind);
    void SetVideoMode(VideoMode mode) { videoMode = mode; }
    void SetVideoSeconds(double seconds) { videoSeconds = seconds; }
    // What an auto-completed rewarded video reports. In overlay mode the person decides.
    void SetRewardResult(int result) { rewardResult = result; }
    void SetInterstitialRule(InterstitialRule rule) { defaultRule = rule; }
    void SetInterstitialRule(std::string_view placement, InterstitialRule rule);
    void SetActivityAnswer(std::string_view method, std::string answer);
    void SetExitDialog(bool has) { hasExitDialog = has; }
    // Named pages: "moreGames", "privacyPolicy", "userAgreement".
    void SetPage(std::string_view name, std::string url);
    // Runs (on the main thread) when the player confirms the exit dialog.
    void SetQuitHandler(std::function<void()> handler) { quitHandler = std::move(handler); }
    // Receives the address of every page opened; without one the address is only logged.
    void SetPageOpener(std::function<void(const std::string& url)> opener) { pageOpener = std::move(opener); }

    VideoMode GetVideoMode() const { return videoMode; }
    double VideoSeconds() const { return videoSeconds; }

    // ChannelSdk
    std::string ProjectId() const override { return projectId; }
    std::string ChannelName() const override { return channel; }
    bool IsAdReady(std::string_view placement) override;
    void OpenAd(std::string_view placement, AdCallback onDone, const nlohmann::json& extra) override;
    void CloseAd(std::string_view placement) override;
    void OpenNativeView(const ScreenRect& area, std::string_view placement) override;
    void OpenNativeViewWhenReady(const ScreenRect& area, std::string_view placement) override;
    bool IsInterstitialAllowed(std::string_view placement, int level) override;
    void LevelStarted(std::string_view level) override;
    void LevelFinished(std::string_view level, std::string_view detail) override;
    void LevelFailed(std::string_view level, std::string_view detail) override;
    bool HasExitDialog() const override { return hasExitDialog; }
    void ShowExitDialog() override;
    void OpenMoreGames() override { OpenPage("moreGames"); }
    void OpenPrivacyPolicy() override { OpenPage("privacyPolicy"); }
    void OpenUserAgreement() override { OpenPage("userAgreement"); }
    std::string CallActivity(std::string_view method) override;
    void SetActivityMessageHandler(ActivityMessageHandler handler) override;

    // What the UI layer draws.
    const AdOverlay& Overlay() const { return overlay; }
    const std::string& BannerPlacement() const { return banner; }  // empty: no banner
    const std::vector<NativeView>& NativeViews() const { return nativeViews; }
    // The line an advert card shows for a placement: its own text, else the "*" text, else the
    // placement's name (what a build without texts has always shown).
    std::string AdText(std::string_view placement) const;
    void SetAdText(std::string_view placement, std::string text);

    // The overlay's close button (and the back key while it shows): a rewarded video closed
    // before its countdown ends reports ClosedEarly; an interstitial reports Completed; the exit
    // dialog is dismissed.
    void Close();
    // The exit dialog's quit button.
    void ConfirmExit();
    // Real (unscaled) seconds: the video's countdown must not stop while the game is paused.
    void Tick(double realDt);

    // Simulates a message from the host activity; the handler gets it at the next drain.
    void SendActivityMessage(std::string name, std::string argument);

    // The last calls made to this SDK, oldest first ("OpenAd banner", "LevelStarted L_3", ...).
    const std::deque<std::string>& CallLog() const { return callLog; }
    void ClearCallLog() { callLog.clear(); }

private:
    PlacementKind KindOf(std::string_view placement, bool hasCallback) const;
    void Record(std::string call);
    void Report(AdCallback callback, int result, std::string placement, nlohmann::json extra);
    void FinishOverlay(int result);
    void ShowNativeView(const ScreenRect& area, std::string_view placement);
    void ShowPendingNativeViews();
    void OpenPage(const std::string& name);

    MainThreadQueue& queue;

    std::string projectId = "desktop";
    std::string channel;
    bool defaultReady = true;
    std::map<std::string, bool, std::less<>> ready;
    std::map<std::string, PlacementKind, std::less<>> kinds;
    VideoMode videoMode = VideoMode::AutoComplete;
    double videoSeconds = 5.0;
    int rewardResult = AdResult::Completed;
    InterstitialRule defaultRule;
    std::map<std::string, InterstitialRule, std::less<>> rules;
    std::map<std::string, std::string, std::less<>> activityAnswers;
    bool hasExitDialog = false;
    std::map<std::string, std::string, std::less<>> pages;
    std::map<std::string, std::string, std::less<>> adTexts;
    std::function<void()> quitHandler;
    std::function<void(const std::string&)> pageOpener;
    // Shared with queued tasks so a message posted before the handler changes reaches the new one.
    std::shared_ptr<ActivityMessageHandler> activityHandler = std::make_shared<ActivityMessageHandler>();

    AdOverlay overlay;
    AdCallback overlayCallback;
    nlohmann::json overlayExtra;
    std::string banner;
    std::vector<NativeView> nativeViews;
    std::vector<NativeView> pendingNativeViews;
    std::deque<std::string> callLog;
};

}  // namespace engine
