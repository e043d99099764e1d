// The real program killed with SIGKILL, as a phone kills a backgrounded game: whatever the game
// had already shown the player must be on disk at the next start, with no quit save to help.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/game/RunSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;

struct Child {
    pid_t pid = -1;
    int errFd = -1;  // the read end of the child's stderr, or -1
};

// Starts stillcut with `args`; stdout goes to `outFd`, stderr to a pipe when `readErr`.
Child Spawn(const std::vector<std::string>& args, int outFd, bool readErr) {
    int err[2] = {-1, -1};
    if (readErr && ::pipe(err) != 0) return {};
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
        ::dup2(outFd, 1);
        if (readErr) {
            ::dup2(err[1], 2);
        } else {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
        }
        testing::ExecStillcut(args);
    }
    if (readErr) {
        ::close(err[1]);
        c.errFd = err[0];
    }
    return c;
}

void KillAndReap(Child& c) {
    ::kill(c.pid, SIGKILL);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    if (c.errFd >= 0) ::close(c.errFd);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the program ended before the kill";
}

// True once the child sits in a write to its stdout (which the test keeps full).
bool BlockedWritingStdout(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fd;
    in >> number >> fd;
    return number == SYS_write && fd == "0x1";
}

std::string ReadUntil(int fd, const std::string& needle) {
    std::string seen;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return seen;
        seen.append(buf, static_cast<size_t>(n));
        if (seen.find(needle) != std::string::npos) return seen;
    }
}

class KilledAppRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("stillcut-kill-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        data = (dir / "data").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // The store as the next start reads it.
    std::unique_ptr<engine::PreferenceStore> Disk() {
        auto s = std::make_unique<engine::PreferenceStore>();
        EXPECT_TRUE(s->Open(data));
        return s;
    }
    fs::path dir;
    std::string data;
};

TEST_F(KilledAppRun, AWonLevelsAdvanceSurvivesAKillBeforeAnyQuit) {
    // The bot wins the first level, waits for the advance and then reports on stdout. Stdout is a
    // pipe filled to the brim, so the report blocks the program there: after the advance, before
    // the quit save. That is where it is killed.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    ::fcntl(out[1], F_SETFL, O_NONBLOCK);
    const std::string fill(4096, 'x');
    while (::write(out[1], fill.data(), fill.size()) > 0) {
    }
    ::fcntl(out[1], F_SETFL, 0);
    Child c = Spawn({"--headless", "--scene", "1", "--autoplay", "--frames", "3000", "--data-dir", data}, out[1],
                    false);
    ::close(out[1]);
    ASSERT_GT(c.pid, 0);
    bool blocked = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!(blocked = BlockedWritingStdout(c.pid)) && std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(c.pid, &status, WNOHANG) == c.pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(blocked) << "the bot never reported";
    KillAndReap(c);
    ::close(out[0]);

    auto disk = Disk();
    EXPECT_EQ(disk->GetInt("lvlV20", -1), 1);
    EXPECT_EQ(disk->GetInt("lvlGA", -1), 2);
    EXPECT_EQ(disk->GetInt("nbrGame", -1), 1);
    EXPECT_EQ(disk->GetInt("levelEnter", -1), 1);
    EXPECT_EQ(disk->GetInt("levelFinish", -1), 1);
    disk.reset();

    // The next start plays level 2 and names it level 2.
    const fs::path script = dir / "s.jsonl", dump = dir / "d.json";
    std::ofstream(script) << "{\"frame\": 3, \"dump\": \"" << dump.string() << "\"}\n";
    ASSERT_EQ(testing::RunStillcut("--headless --scene 1 --frames 4 --data-dir " + data + " --script " +
                                   script.string()),
              0);
    const auto d = nlohmann::json::parse(testing::ReadFile(dump));
    const auto* gm = testing::FindEntity(d["scenes"][0]["entities"], "GameManager");
    ASSERT_TRUE(gm);
    EXPECT_EQ((*gm)["components"][0]["fields"]["currentLvl"], "Level2");
    EXPECT_EQ(d["prefs"]["lvlGA"], 2);
}

TEST_F(KilledAppRun, ASelectedSkinSurvivesAKillRightAfterItShows) {
    // The vivo game centre's gift selects skin and weapon 39 on the home panel, which then waits
    // for the player: the kill comes as soon as the selection has been logged.
    const fs::path settings = dir / "vivo.json";
    std::ofstream(settings) << R"({"activity": {"IsOpenFromVivoCenter": "1"}})";
    const int null = ::open("/dev/null", O_WRONLY);
    Child c = Spawn({"--headless", "--scene", "1", "--data-dir", data, "--channel", "vivo", "--channel-settings",
                     settings.string()},
                    null, true);
    ::close(null);
    ASSERT_GT(c.pid, 0);
    const std::string log = ReadUntil(c.errFd, "设置选中的皮肤：39");
    ASSERT_NE(log.find("设置选中的皮肤：39"), std::string::npos) << log;
    KillAndReap(c);

    auto disk = Disk();
    EXPECT_EQ(disk->GetInt("skinSelect", -1), 39);
    EXPECT_EQ(disk->GetInt("skinIndice39", -1), 1);
}

// The keys a purchase, a claim or a win moves, as the next start reads them.
using Progress = std::map<std::string, double>;
Progress ProgressOf(const engine::PreferenceStore& store) {
    Progress p;
    for (const auto& e : store.Snapshot()) {
        const std::string& k = e.key;
        const bool moved = k == "money" || k == "skinSelect" || k == "weaponSelect" || k == "lvlV20" ||
                           k == "lvlGA" || k == "nbrGame" || k == "pallier" ||
                           k.rfind("skinIndice", 0) == 0 || k.rfind("weaponIndice", 0) == 0;
        if (!moved) continue;
        if (const int* i = std::get_if<int>(&e.value)) p[k] = *i;
        if (const float* f = std::get_if<float>(&e.value)) p[k] = *f;
    }
    return p;
}

std::string Describe(const Progress& p) {
    std::string text;
    for (const auto& [k, v] : p) text += k + "=" + std::to_string(v) + " ";
    return text;
}

TEST_F(KilledAppRun, AKillAtAnyWriteOfAPurchaseOrAWinAndItsClaimLeavesTheStateBeforeOrAfter) {
    // strace stops the program with SIGKILL at its Nth pwrite64 (SQLite writes the store with it),
    // for N = 1, 2, ... until a run gets through all its writes.
    ASSERT_EQ(std::system("strace -V >/dev/null 2>&1"), 0)
        << "strace is missing: scripts/setup.sh test installs it";
    std::string claims;
    for (int f = 100; f < 2400; f += 10)
        claims += "{\"frame\": " + std::to_string(f) + ", \"click\": \"Canvas/WinPanel/NoThanks\"}\n";
    struct Case {
        const char* name;
        const char* prefs;
        std::string script;
        const char* run;
        // The level moved on but the claim not yet made: a third state only a claim run has.
        bool claim;
    };
    const Case cases[] = {
        {"a skin bought in the shop", "--pref lvlV20=1 --pref money=1000",
         "{\"frame\": 5, \"click\": \"Canvas/BeginPanel/BtnSkin\"}\n"
         "{\"frame\": 10, \"click\": \"Canvas/ShopPanel/Sheet/BtnUnlock\"}\n",
         "--frames 20", false},
        {"a weapon bought in the weapon panel", "--pref lvlV20=1 --pref money=1000",
         "{\"frame\": 5, \"click\": \"Canvas/BeginPanel/BtnWeapon\"}\n"
         "{\"frame\": 8, \"click\": \"Canvas/DrawingPanel/Tabs/TabSword\"}\n"
         "{\"frame\": 12, \"click\": \"Canvas/DrawingPanel/PanelSword/BtnUnlock\"}\n",
         "--frames 20", false},
        {"the first level won and its coins claimed", "--pref money=100", claims,
         "--autoplay-stay --frames 2400", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path start = dir / "start", script = dir / "s.jsonl";
        fs::remove_all(start);
        std::ofstream(script) << c.script;
        ASSERT_EQ(testing::RunStillcut("--headless --scene 1 --frames 1 --data-dir " + start.string() + " " +
                                       c.prefs),
                  0);
        const std::string args =
            "--headless --scene 1 --script " + script.string() + " " + c.run + " --data-dir ";
        auto readBack = [](const fs::path& folder) {
            engine::LogCapture cap;
            engine::PreferenceStore s;
            EXPECT_TRUE(s.Open(folder.string()));
            EXPECT_TRUE(s.MovedAsidePath().empty());
            EXPECT_EQ(cap.Count(engine::LogLevel::Error), 0) << "the next start finds a sound store";
            return ProgressOf(s);
        };
        const Progress before = readBack(start);
        const fs::path whole = dir / "whole";
        fs::remove_all(whole);
        fs::copy(start, whole, fs::copy_options::recursive);
        ASSERT_EQ(testing::RunStillcut(args + whole.string()), 0);
        const Progress after = readBack(whole);
        ASSERT_NE(after, before) << "the run did not make its change";
        Progress advancedOnly = after;
        if (c.claim) advancedOnly["money"] = before.at("money");

        bool sawBefore = false, sawAfter = false;
        for (int n = 1;; ++n) {
            ASSERT_LT(n, 200) << "the run never got through its writes";
            const fs::path killedData = dir / ("kill" + std::to_string(n));
            fs::copy(start, killedData, fs::copy_options::recursive);
            // The leak check at exit cannot run under a tracer.
            const std::string cmd =
                "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=pwrite64 -e "
                "inject=pwrite64:signal=SIGKILL:when=" +
                std::to_string(n) + " " + STILLCUT_BINARY + " " + args + killedData.string() +
                " >/dev/null 2>&1";
            const int status = std::system(cmd.c_str());
            const bool killed =
                WIFEXITED(status) ? WEXITSTATUS(status) == 128 + SIGKILL : WIFSIGNALED(status);
            ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "write " << n;
            const Progress left = readBack(killedData);
            fs::remove_all(killedData);
            EXPECT_TRUE(left == before || left == after || (c.claim && left == advancedOnly))
                << "killed at write " << n << ": " << Describe(left) << "\nbefore: " << Describe(before)
                << "\nafter: " << Describe(after);
            sawBefore |= left == before;
            sawAfter |= left == after;
            if (!killed) break;
        }
        EXPECT_TRUE(sawBefore && sawAfter) << "the kills came before the action's save and after it";
    }
}

}  // namespace
}  // namespace game
