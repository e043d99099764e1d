/*
 * Turns the command line into an Options value, or into an error message that says which argument
 * was wrong. ParseOptions walks the arguments once from left to right, taking values as it goes,
 * and stops at the first bad one. Rules that tie two options together are checked after the walk,
 * so the order in which options are given doesn't matter to them. The data folder falls back to
 * one derived from the environment when none was given. Apart from reading the environment,
 * nothing here acts on the options: files and folders are neither opened nor created.
 */
#include "engine/app/Options.h"

#include "engine/app/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace engine {

// One string literal, joined from adjacent pieces, so the pointer stays valid for the whole run
// and must not be freed. The text is tied to ParseOptions only by hand: a new option, or a change
// to the --dt limits, has to be made in both places.
const char* UsageText() {
    return "Usage: stillcut [options]\n"
           "  --headless            no window and no renderer; frames advance by --dt\n"
           "  --dt SECONDS          frame length of headless runs, 0.001 to 10 (default 1/30)\n"
           "  --frames N            stop after N frames (default: run until quit)\n"
           "  --data-dir DIR        save data folder (preferences, analytics, crash reports);\n"
           "                        default $XDG_DATA_HOME/stillcut, else ~/.local/share/stillcut\n"
           "  --script FILE         timed input and commands, one JSON object a line\n"
           "  --record FILE         write the run down so --replay can play it again\n"
           "  --replay FILE         play a recording back (the saved progress is left untouched)\n"
           "  --replay-from N       with --replay: show from frame N at the speed of game time,\n"
           "                        frozen stretches skipped\n"
           "  --dump FILE           write the world dump when the run ends\n"
           "  --dump-dir DIR        with --replay: write the recording's dump lines inside DIR\n"
           "                        (without it they are ignored)\n"
           "  --dump-entity PATH    that dump holds this entity's subtree (repeatable; default: all)\n"
           "  --dump-component TYPE that dump holds only these components (repeatable; default: all)\n"
           "  --log FILE            also write every log line to FILE\n"
           "  --verbose             show the info lines on the terminal too (a pipe and the log file\n"
           "                        get them all)\n"
           "  --seed N              random seed (headless default 1)\n"
           "  --channel NAME        store channel the desktop channel SDK reports (default \"TapTap\")\n"
           "  --channel-settings FILE  desktop channel settings read over assets/DesktopChannel.json\n"
           "                        (readiness, results, video mode, interstitial rule)\n"
           "  --assets DIR          assets folder (default: the one this build was made from)\n"
           "  --pref KEY=VALUE      write a preference before start-up: 42 is an int, 4.5 a float, else text\n"
           "  --screenshot N:FILE   write frame N as a PNG (window runs only)\n"
           "  --scene N             start in scene N instead of the start-up scene (1: the game)\n"
           "  --autoplay            the game's bot plays: one JSON line per level on stdout\n"
           "  --autoplay-stay       as --autoplay, but the run goes on after the bot's line\n"
           "  --help                show this text\n";
}

// An empty variable counts as unset; otherwise an empty XDG_DATA_HOME would give "/stillcut" at
// the root of the disk. With HOME=/home/u and no XDG_DATA_HOME the result is
// /home/u/.local/share/stillcut. With neither, the name is relative, so the folder depends on
// where the program is started.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/stillcut";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/stillcut";
    return "stillcut-data";
}

namespace {
// Accepts a decimal number only if it fills the string to its end: "12" passes, "12x" and "" fail.
// On failure out is left as it was, so callers must test the result before reading it.
bool ParseLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol sets errno when a number overflows but never clears it, so a value left by an earlier
    // call would make a good number look bad.
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end) return false;
    out = v;
    return true;
}
}  // namespace

// When an option that holds a single value is repeated, the last one wins. The result of a failure
// still carries the options read before it, without the later checks or the default data folder,
// so look at error first.
ParseResult ParseOptions(int argc, const char* const* argv) {
    ParseResult r;
    Options& o = r.options;
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        return r;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on past the value, so the loop doesn't read it again as an option. The next
        // argument is taken whatever it looks like, even when it starts with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            // Only sets a flag: parsing goes on, and a bad argument after it still ends in an
            // error.
            o.help = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--dt") {
            if (!value(v)) return fail("--dt needs a number of seconds");
            char* end = nullptr;
            // The whole text must be a number: "0.02" passes, but "1/30" stops at the slash and is
            // refused. The finite test is needed for "nan", which strtod accepts and which
            // compares false against both limits.
            const double d = std::strtod(v.c_str(), &end);
            // Below a millisecond a frame moves next to nothing a float can see (a frame of
            // length 0 never ends a wait); ten seconds is the old upper bound, kept.
            if (end == v.c_str() || *end || !std::isfinite(d) || d < Options::kMinDt || d > Options::kMaxDt)
                return fail("--dt must be a number of seconds from 0.001 to 10 (got \"" + v + "\")");
            o.dt = static_cast<float>(d);
        } else if (arg == "--frames") {
            long n;
            // The order of the tests matters: n has no value until ParseLong succeeds, so the sign
            // can only be looked at last. The other whole-number options follow the same pattern.
            if (!value(v) || !ParseLong(v, n) || n < 0) return fail("--frames needs a whole number of frames, 0 or more");
            o.frames = n;
        } else if (arg == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            o.dataDir = v;
        } else if (arg == "--script") {
            if (!value(v) || v.empty()) return fail("--script needs a file");
            o.scriptPath = v;
        } else if (arg == "--record") {
            if (!value(v) || v.empty()) return fail("--record needs a file");
            o.recordPath = v;
        } else if (arg == "--replay") {
            if (!value(v) || v.empty()) return fail("--replay needs a file");
            o.replayPath = v;
        } else if (arg == "--replay-from") {
            long n;
            if (!value(v) || !ParseLong(v, n) || n < 0) return fail("--replay-from needs a frame number, 0 or more");
            o.replayFrom = n;
        } else if (arg == "--dump") {
            if (!value(v) || v.empty()) return fail("--dump needs a file");
            o.dumpPath = v;
        } else if (arg == "--dump-dir") {
            if (!value(v) || v.empty()) return fail("--dump-dir needs a folder");
            o.dumpDir = v;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--dump-entity" || arg == "--dump-component") {
            if (!value(v)) return fail(arg + " needs a value");
            const bool entity = arg == "--dump-entity";
            // The Script check returns the finished error message, or an empty string when the
            // value is good. Each accepted value is added to its list, which is what makes these
            // two options repeatable.
            if (std::string err = entity ? Script::CheckDumpEntity(v) : Script::CheckDumpComponent(v); !err.empty())
                return fail(err);
            (entity ? o.dumpFilter.entities : o.dumpFilter.components).push_back(v);
        } else if (arg == "--log") {
            if (!value(v) || v.empty()) return fail("--log needs a file");
            o.logPath = v;
        } else if (arg == "--seed") {
            // strtoull takes a minus sign and wraps the number round, so "-1" would become
            // 18446744073709551615 without the test of the first character.
            if (!value(v) || v.empty() || v[0] == '-') return fail("--seed needs a whole number, 0 or more");
            char* end = nullptr;
            errno = 0;
            const unsigned long long s = std::strtoull(v.c_str(), &end, 10);
            if (errno || *end) return fail("--seed needs a whole number, 0 or more (got \"" + v + "\")");
            o.seed = s;
        } else if (arg == "--channel") {
            if (!value(v) || v.empty()) return fail("--channel needs a name");
            o.channel = v;
        } else if (arg == "--channel-settings") {
            if (!value(v) || v.empty()) return fail("--channel-settings needs a file");
            o.channelSettings = v;
        } else if (arg == "--assets") {
            if (!value(v) || v.empty()) return fail("--assets needs a folder");
            o.assetsDir = v;
        } else if (arg == "--pref") {
            if (!value(v)) return fail("--pref needs KEY=VALUE");
            // Splits at the first equals sign, so the value may hold more of them: "A=b=c" gives
            // key "A" and value "b=c". "A=" is allowed and gives an empty value, while "=x" has no
            // key and is refused.
            const size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) return fail("--pref needs KEY=VALUE (got \"" + v + "\")");
            o.prefs.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (arg == "--autoplay") {
            o.autoplay = true;
        } else if (arg == "--autoplay-stay") {
            o.autoplay = true;
            o.autoplayStay = true;
        } else if (arg == "--scene") {
            long n;
            // The upper limit keeps the cast to int below lossless. Whether such a scene exists
            // isn't checked here.
            if (!value(v) || !ParseLong(v, n) || n < 0 || n > 1000) return fail("--scene needs a scene number");
            o.scene = static_cast<int>(n);
        } else if (arg == "--screenshot") {
            long n;
            if (!value(v)) return fail("--screenshot needs N:FILE");
            // Splits at the first colon, so "120:out/a:b.png" means frame 120 and file
            // "out/a:b.png". A missing frame (":a.png") fails in ParseLong, and a missing file
            // ("120:") fails the length test.
            const size_t colon = v.find(':');
            if (colon == std::string::npos || !ParseLong(v.substr(0, colon), n) || n < 0 || colon + 1 >= v.size())
                return fail("--screenshot needs N:FILE (got \"" + v + "\")");
            o.screenshots.emplace_back(n, v.substr(colon + 1));
        } else {
            return fail("unknown option \"" + arg + "\"");
        }
    }
    // These checks wait until every argument has been read, so --replay-from may come before its
    // --replay.
    if (o.replayFrom && o.replayPath.empty()) return fail("--replay-from goes with --replay");
    if (!o.dumpDir.empty() && o.replayPath.empty()) return fail("--dump-dir goes with --replay");
    if (!o.dumpFilter.Empty() && o.dumpPath.empty()) return fail("--dump-entity and --dump-component go with --dump");
    if (!o.replayPath.empty() && !o.scriptPath.empty())
        return fail("--replay and --script cannot be combined: a recording is the run's whole input");
    if (!o.replayPath.empty() && !o.recordPath.empty())
        return fail("--replay and --record cannot be combined: the recording is already there");
    // An empty --data-dir was refused above, so an empty folder here means the option wasn't
    // given.
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
    return r;
}

}  // namespace engine
