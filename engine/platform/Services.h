#pragma once
// Where game code reaches the platform services of this run (the channel SDK, analytics, the
// publisher SDK, the crash reporter, the build settings). The app sets them at start-up; a port
// sets its own implementations. Tests may set fakes. Each is nullptr until set.

namespace engine {

class ChannelSdk;
class AnalyticsSdk;
class PublisherSdk;
class CrashReporter;
struct BuildSettings;

class Services {
public:
    static ChannelSdk* Channel() { return channel_; }
    static AnalyticsSdk* Analytics() { return analytics_; }
    static PublisherSdk* Publisher() { return publisher_; }
    static CrashReporter* Crash() { return crash_; }
    static const BuildSettings* Build() { return build_; }

    static void Set(ChannelSdk* channel, AnalyticsSdk* analytics, PublisherSdk* publisher, CrashReporter* crash,
                    const BuildSettings* build) {
        channel_ = channel;
        analytics_ = analytics;
        publisher_ = publisher;
        crash_ = crash;
        build_ = build;
    }
    static void Clear() { Set(nullptr, nullptr, nullptr, nullptr, nullptr); }

private:
    static inline ChannelSdk* channel_ = nullptr;
    static inline AnalyticsSdk* analytics_ = nullptr;
    static inline PublisherSdk* publisher_ = nullptr;
    static inline CrashReporter* crash_ = nullptr;
    static inline const BuildSettings* build_ = nullptr;
};

}  // namespace engine
