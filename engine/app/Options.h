#pragma once
// The stillcut command line (docs/command-line.md).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/WorldDump.h"

namespace engine {

struct Options {
    bool headless = false;
    float dt = 1.0f / 30.0f;
    static constexpr double kMinDt = 0.001, kMaxDt = 10;  // the range --dt accepts, in seconds
    std::optional<long> frames;
    std::string dataDir;  // resolved default when not given
    std::string scriptPath;
    std::string logPath;
    std::string recordPath;  // write the run down here
    std::string replayPath;  // play this recording back
    std::string dumpPath;    // world dump written when the run ends
    std::string dumpDir;     // with --replay: the recording's dump lines write inside this folder
    bool verbose = false;    // the terminal also shows the info lines
    DumpFilter dumpFilter;   // --dump-entity / --dump-component: what that dump holds (empty: all)
    // With --replay: frames before this one, and frames of frozen time, run unseen; the others are
    // shown at the pace of game time.
    std::optional<long> replayFrom;
    std::optional<unsigned long long> seed;
    std::string channel;  // empty: the build settings' default
    std::string channelSettings;  // extra desktop channel settings file, read over the assets' one
    std::string assetsDir;        // empty: the assets folder the build was made from
    std::vector<std::pair<std::string, std::string>> prefs;
    std::vector<std::pair<long, std::string>> screenshots;
    int scene = 0;  // start in this scene instead of the start-up scene
    bool autoplay = false;  // the game's bot holds the thumb
    bool autoplayStay = false;  // ... and the run goes on after its report (the script takes over)
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

ParseResult ParseOptions(int argc, const char* const* argv);
const char* UsageText();
// $XDG_DATA_HOME/stillcut, else ~/.local/share/stillcut, else ./stillcut-data.
std::string DefaultDataDir();

}  // namespace engine
