// The real program given files it must not read: a FIFO, an endless device, a folder, a file far
// too large, a path out of the assets folder, channel settings with numbers out of range. Each is
// one line naming the file and the cause and the documented exit code, at once: the program never
// waits on a FIFO nor reads without end.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/engine/platform/TempDir.h"
#include "tests/game/RunSupport.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using Outcome = game::testing::RunOutcome;

// A program that blocked is stopped after two minutes rather than hold the tests up.
Outcome Stillcut(const std::string& args, const fs::path& errFile) {
    return game::testing::RunStillcutCapturing(args, errFile, "", 120);
}

// GoogleTest builds a new fixture object for each test, so the files of one test are not seen by
// the next. The helpers create a file below dir and return its path as a string that goes straight
// into a command line, unquoted, so keep spaces out of the names.
class InputFileRun : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no case builds its paths on a
    // folder that was never made.
    void SetUp() override { ASSERT_FALSE(dir.path.empty()); }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir.Sub(name);
        // The name may hold folders, as in "outside/Thing.json", and ofstream does not create them
        // itself.
        fs::create_directories(p.parent_path());
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and the file closed before its path is handed out to Sparse or to a program run.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // A sparse file of `bytes`: as large as it says, without the room on disk.
    std::string Sparse(const std::string& name, std::uintmax_t bytes) {
        const std::string p = Write(name, "");
        fs::resize_file(p, bytes);
        return p;
    }
    std::string Fifo(const std::string& name) {
        const std::string p = dir.Sub(name);
        fs::create_directories(fs::path(p).parent_path());
        // The helper returns a value, so a fatal ASSERT cannot be used here; a failure is recorded
        // and the test goes on. Mode 0600 lets the owner read, so a refusal comes from the kind of
        // file and not from its permissions.
        EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
        return p;
    }
    std::string Link(const std::string& name, const std::string& target) {
        const std::string p = dir.Sub(name);
        // The target comes first and the link second. The target is stored as given, without a
        // check that it exists, and the folder of the link must already be there.
        fs::create_symlink(target, p);
        return p;
    }
    test::TempDir dir;
};

// One run of the program. An empty errors list means that stderr is not looked at and the exit
// code alone decides.
struct Case {
    const char* name;
    std::string args;
    std::vector<std::string> errors;  // each somewhere on stderr
    // In the tables below, 2 goes with a refused script, recording or settings file, 1 with a
    // scene that cannot be loaded, and 0 with a run that goes through, even if it reported a
    // refused asset field.
    int code;
};

// Runs the cases one after another, sharing one data folder and one err.txt. The checks are
// EXPECTs, so a failing case does not hide those after it, and the trace names the case that
// failed.
void RunCases(const std::vector<Case>& cases, const test::TempDir& dir) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame limit is what ends an accepted run that has no script to quit it, such as the
        // one with good channel settings.
        const Outcome r =
            Stillcut("--headless --frames 3 --data-dir " + dir.Sub("data") + " " + c.args, dir.Sub("err.txt"));
        EXPECT_EQ(r.code, c.code) << r.err.substr(0, 600);
        // Each text is searched for from the start, so their order on stderr does not matter. The
        // substr only keeps the failure message short.
        for (const std::string& e : c.errors) EXPECT_NE(r.err.find(e), std::string::npos) << e << "\n" << r.err.substr(0, 600);
    }
}

TEST_F(InputFileRun, ScriptsRecordingsAndChannelSettingsAreRegularFilesOfBoundedSize) {
    // Nothing ever opens this FIFO for writing, so a plain blocking open for reading would hang
    // until the time limit. The three options that name it must look at the file type first.
    const std::string fifo = Fifo("fifo");
    // The link has a harmless name and an endless target, so the type has to be judged after
    // following the link. Links as such are accepted: those to a regular script or settings file
    // expect code 0.
    const std::string zero = Link("zero", "/dev/zero");
    const std::string folder = dir.Sub("folder");
    fs::create_directories(folder);
    const std::string script = Write("s.jsonl", R"({"frame": 1, "quit": true})" "\n");
    const std::string settings = Write("c.json", R"({"videoMode": "auto"})");
    // The helpers inside the table run while it is built, so every file exists before the first
    // run. The large files are one byte over their limit: (64u << 20) + 1 is 67108865 bytes
    // against 64 MiB, and likewise for 256 MiB and 1 MiB.
    const std::vector<Case> cases = {
        {"script from a FIFO", "--script " + fifo, {"cannot read script " + fifo + ": not a regular file (a FIFO)"}, 2},
        {"script from a device", "--script /dev/zero", {"cannot read script /dev/zero: not a regular file (a character device)"}, 2},
        {"script through a link to a device", "--script " + zero, {"cannot read script " + zero + ": not a regular file (a character device)"}, 2},
        {"script is a folder", "--script " + folder, {"not a regular file (a folder)"}, 2},
        {"script too large", "--script " + Sparse("big.jsonl", (64u << 20) + 1), {"larger than the 64 MiB a script may hold"}, 2},
        {"script through a link the user named", "--script " + Link("s-link", script), {}, 0},
        {"recording from a FIFO", "--replay " + fifo, {"cannot read recording " + fifo + ": not a regular file (a FIFO)"}, 2},
        {"recording from a device", "--replay /dev/zero", {"cannot read recording /dev/zero: not a regular file"}, 2},
        {"recording too large", "--replay " + Sparse("big-rec.jsonl", (256u << 20) + 1), {"larger than the 256 MiB a recording may hold"}, 2},
        {"channel settings from a FIFO", "--channel-settings " + fifo,
         {"cannot read the settings file " + fifo + " (not a regular file (a FIFO))", "not starting"}, 2},
        {"channel settings from a device", "--channel-settings /dev/zero", {"(not a regular file (a character device))"}, 2},
        {"channel settings through a link to a device", "--channel-settings " + zero, {"(not a regular file (a character device))"}, 2},
        {"channel settings a folder", "--channel-settings " + folder, {"(not a regular file (a folder))"}, 2},
        {"channel settings too large", "--channel-settings " + Sparse("big.json", (1u << 20) + 1),
         {"larger than the 1 MiB a settings file may hold"}, 2},
        {"channel settings through a link the user named", "--channel-settings " + Link("c-link", settings), {}, 0},
    };
    RunCases(cases, dir);
}

TEST_F(InputFileRun, ChannelSettingsNumbersOutOfRangeStopTheProgramNamingTheKey) {
    // The values lie on both sides of the rules: 3600 seconds passes and 1e300 does not, 0 and -5
    // fail because the length must be above 0, while firstLevel and every may be 0. The expected
    // texts carry the path of the key, such as "interstitial.level_win".
    const std::vector<Case> cases = {
        {"video that never ends", "--channel-settings " + Write("v.json", R"({"videoSeconds": 1e300})"),
         {"v.json: \"videoSeconds\" should be a number of seconds above 0, at most 3600"}, 2},
        {"video of no length", "--channel-settings " + Write("v0.json", R"({"videoSeconds": -5})"), {"\"videoSeconds\""}, 2},
        {"first level below 0", "--channel-settings " + Write("f.json", R"({"interstitial": {"*": {"firstLevel": -2147483647}}})"),
         {"f.json: \"interstitial.*\" should be an object whose \"firstLevel\" is a whole number, 0 or more"}, 2},
        {"negative step", "--channel-settings " + Write("e.json", R"({"interstitial": {"level_win": {"every": -2}}})"),
         {"\"interstitial.level_win\" should be an object whose \"every\""}, 2},
        {"result as a fraction", "--channel-settings " + Write("r.json", R"({"rewardResult": 0.5})"),
         {"r.json: \"rewardResult\" should be an integer"}, 2},
        {"good numbers at the edges",
         "--channel-settings " + Write("ok.json", R"({"videoSeconds": 3600, "interstitial": {"*": {"firstLevel": 0, "every": 0}}})"),
         {}, 0},
        // A script's channel line is checked the same way before the first frame.
        {"script channel line out of range",
         "--script " + Write("ch.jsonl", R"({"frame": 1, "channel": {"videoSeconds": 0}})" "\n"), {"\"videoSeconds\""}, 2},
    };
    RunCases(cases, dir);
}

TEST_F(InputFileRun, ARecordedPreferenceOutsideItsTypeIsRefused) {
    auto recording = [&](const std::string& name, const std::string& prefs) {
        return Write(name, R"({"frame": 0, "recording": {"version": 1, "content": "0", "seed": 1, "scene": 1, )"
                           R"("channel": "TapTap", "prefs": )" + prefs + "}}\n" + R"({"frame": 2, "quit": true})" "\n");
    };
    // 1e300 fits a double but not a float, and 2147483648 is one more than the largest 32-bit int.
    // The last case uses the largest finite float, which must still be accepted.
    const std::vector<Case> cases = {
        {"coins beyond a float", "--replay " + recording("f.jsonl", R"({"money": 1e300})"),
         {"f.jsonl line 1: the recording's preference \"money\" is 1e+300, out of the range of the float"}, 2},
        {"a level beyond an int", "--replay " + recording("i.jsonl", R"({"lvlV20": 2147483648})"),
         {"the recording's preference \"lvlV20\" must be an int, a float or text"}, 2},
        {"the largest float", "--replay " + recording("ok.jsonl", R"({"money": 3.4028234663852886e38, "lvlV20": 3})"), {}, 0},
    };
    RunCases(cases, dir);
}

TEST_F(InputFileRun, AnAssetsFolderCannotLeadTheProgramOutOfIt) {
    // assets/ holds one scene; outside/ beside it holds what a template must not reach.
    Write("outside/Thing.json", R"({"name": "Stolen"})");
    Write("outside/Mat.json", R"({"name": "Stolen"})");
    // Makes an assets folder whose settings list one scene. With an empty scene text S.json is
    // left out, so that the caller can put a FIFO or an oversized file in its place.
    auto folder = [&](const std::string& name, const std::string& scene) {
        Write(name + "/ProjectSettings.json", R"({"scenes": ["Scenes/S"]})");
        if (!scene.empty()) Write(name + "/Scenes/S.json", scene);
        return dir.Sub(name);
    };
    const std::string fifoScene = folder("fifo", "");
    Fifo("fifo/Scenes/S.json");
    const std::string bigScene = folder("big", "");
    Sparse("big/Scenes/S.json", (16u << 20) + 1);
    // Each assets folder is a sibling of outside/, so "../outside/Thing" names a file that really
    // exists and the refusal cannot be mistaken for a missing file. "Mats/../../outside/Mat"
    // enters Mats, returns, then climbs out, so checking only the start of the path would miss it.
    // A refused include fails the scene with code 1; a refused field is reported and the run still
    // ends with 0.
    const std::vector<Case> cases = {
        {"include climbing out",
         "--assets " + folder("inc", R"({"name": "S", "entities": [{"name": "A", "children": [{"include": "../outside/Thing"}]}]})"),
         {"Scenes/S.json: A: include \"../outside/Thing\" refused: the path leads outside the assets folder",
          "scene 0 cannot be loaded"}, 1},
        {"include by absolute path",
         "--assets " + folder("abs", R"({"name": "S", "entities": [{"include": ")" + dir.Sub("outside/Thing") + R"("}]})"),
         {"refused: an absolute path"}, 1},
        {"asset field climbing out",
         "--assets " + folder("field", R"({"name": "S", "entities": [{"name": "A", "components": [
             {"type": "MeshRenderer", "fields": {"materials": ["Mats/../../outside/Mat"]}}]}]})"),
         {"Scenes/S.json: A, MeshRenderer.materials: item 0: resource path \"Mats/../../outside/Mat\" refused"}, 0},
        {"scene from a FIFO", "--assets " + fifoScene, {"Scenes/S.json: not a regular file (a FIFO)", "scene 0 cannot be loaded"}, 1},
        {"scene too large", "--assets " + bigScene, {"larger than the 16 MiB a document may hold"}, 1},
    };
    RunCases(cases, dir);
}

}  // namespace
}  // namespace engine
