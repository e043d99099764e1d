/*
 * Builds the desktop services around one shared queue and data folder, and applies the channel
 * name from weakest source to strongest, so the last one set wins.
 */
#include "engine/platform/DesktopPlatform.h"

#include <filesystem>

#include "engine/core/Log.h"

namespace engine {

// The options member is declared first, so it already holds the moved value when analytics and
// crash read options.dataDir.
DesktopPlatform::DesktopPlatform(PlatformOptions opts, PreferenceStore& preferences,
                                 MainThreadQueue& mainQueue)
    : options(std::move(opts)),
      store(preferences),
      queue(mainQueue),
      channel(mainQueue),
      analytics(options.dataDir),
      publisher(mainQueue),
      crash(options.dataDir) {}

bool DesktopPlatform::Start() {
    const bool saving = store.Open(options.dataDir);
    const std::filesystem::path assets(options.assetsDir);
    build = BuildSettings::Load((assets / BuildSettings::kFileName).string());
    channel.SetChannel(build.defaultChannel);
    channel.LoadSettingsFile((assets / PlatformOptions::kChannelSettingsFile).string());
    if (!options.channel.empty()) channel.SetChannel(options.channel);
    publisher.Start();
    return saving;
}

bool DesktopPlatform::LoadChannelSettings(const std::string& path, nlohmann::json* read) {
    const bool ok = channel.LoadSettingsFile(path, read);
    // The file just read may name a channel, which would otherwise displace the command-line one.
    if (!options.channel.empty()) channel.SetChannel(options.channel);
    return ok;
}

void DesktopPlatform::Frame(double realDt) {
    channel.Tick(realDt);
    // Draining after the tick runs callbacks queued during it in this same frame.
    queue.Drain();
}

bool DesktopPlatform::Quit() {
    return store.Save();
}

}  // namespace engine
