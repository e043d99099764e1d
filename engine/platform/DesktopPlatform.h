#pragma once
// Puts the desktop platform services together for one run, in the order the app loop needs them:
//   Start()       opens the preference store in the data folder, reads the build settings and
//                 the channel settings, settles the channel name and starts the publisher SDK;
//   Frame(dt)     once a frame: advances the advertisement overlay in real time, then runs the
//                 callbacks the services queued for the main thread;
//   Quit()        saves the preference store.
// The channel name is, first to last: --channel, "channel" in the channel settings file, the
// build settings' default channel. The crash reporter is only constructed: the game's start-up
// code switches it on with the identifier from the build settings.

#include <string>

#include "engine/platform/BuildSettings.h"
#include "engine/platform/DesktopAnalyticsSdk.h"
#include "engine/platform/DesktopChannelSdk.h"
#include "engine/platform/DesktopCrashReporter.h"
#include "engine/platform/DesktopPublisherSdk.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PreferenceStore.h"

namespace engine {

struct PlatformOptions {
    std::string dataDir;  // --data-dir
    std::string channel;  // --channel; empty: from the settings
    std::string assetsDir = STILLCUT_ASSETS_DIR;
    static constexpr const char* kChannelSettingsFile = "DesktopChannel.json";
};

class DesktopPlatform {
public:
    explicit DesktopPlatform(PlatformOptions options, PreferenceStore& store = PreferenceStore::Main(),
                             MainThreadQueue& queue = MainThreadQueue::Main());

    // False when preferences cannot reach the disk this run (the game still runs; see the log).
    bool Start();
    // More channel settings over those of the assets (a test's or a script's choice of
    // readiness, results, video mode, interstitial rule); --channel still names the channel.
    // False, with error lines naming the file and field, when the file cannot be read or holds
    // a bad field (the good fields still apply).
    // `read` as in DesktopChannelSdk::LoadSettingsFile.
    bool LoadChannelSettings(const std::string& path, nlohmann::json* read = nullptr);
    void Frame(double realDt);
    bool Quit();

    PreferenceStore& Preferences() { return store; }
    MainThreadQueue& Queue() { return queue; }
    const BuildSettings& Build() const { return build; }
    DesktopChannelSdk& Channel() { return channel; }
    DesktopAnalyticsSdk& Analytics() { return analytics; }
    DesktopPublisherSdk& Publisher() { return publisher; }
    DesktopCrashReporter& Crash() { return crash; }

private:
    PlatformOptions options;
    PreferenceStore& store;
    MainThreadQueue& queue;
    BuildSettings build;
    DesktopChannelSdk channel;
    DesktopAnalyticsSdk analytics;
    DesktopPublisherSdk publisher;
    DesktopCrashReporter crash;
};

}  // namespace engine
