// A player's first win in the real window: the bot plays level 1, then the win screen's plain
// claim is clicked with the X pointer at the button's centre on screen (the path a mouse takes:
// X server, SDL, the canvas letterbox, the UI's hit test), and the game reaches level 2's home
// panel with the coins added. Needs a display and xdotool; skipped without them.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

namespace stillcut_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Output(const std::string& cmd) {
    std::string out;
    if (FILE* f = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        ::pclose(f);
    }
    return out;
}

bool Has(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// The entity at a '/'-separated path in a dump's entity list, or nullptr.
const nlohmann::json* FindEntity(const nlohmann::json& list, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string name = path.substr(0, slash);
    if (!list.is_array()) return nullptr;
    for (const auto& e : list)
        if (e.value("name", "") == name) {
            if (slash == std::string::npos) return &e;
            return e.contains("children") ? FindEntity(e["children"], path.substr(slash + 1)) : nullptr;
        }
    return nullptr;
}

// The plain claim's centre in canvas pixels, from the canvas template: anchored at a point of
// the full-screen win panel.
bool ClaimCentre(float& x, float& y) {
    std::ifstream in(std::string(STILLCUT_ASSETS_DIR) + "/UI/GameCanvas.json");
    const nlohmann::json canvas = nlohmann::json::parse(in, nullptr, false);
    if (canvas.is_discarded()) return false;
    const nlohmann::json* button = canvas.contains("children") ? FindEntity(canvas["children"], "WinPanel/NoThanks") : nullptr;
    if (!button) return false;
    for (const auto& c : (*button)["components"])
        if (c["type"] == "RectTransform") {
            const auto& f = c["fields"];
            x = f["anchorMin"][0].get<float>() * 720 + f["anchoredPosition"][0].get<float>();
            y = f["anchorMin"][1].get<float>() * 1280 + f["anchoredPosition"][1].get<float>();
            return true;
        }
    return false;
}

TEST(FirstWinRun, TheBotWinsLevelOneAndAPointerClaimReachesLevelTwo) {
    if (!std::getenv("DISPLAY") || !Has("xdotool")) GTEST_SKIP() << "needs a display and xdotool";
    float cx = 0, cy = 0;
    ASSERT_TRUE(ClaimCentre(cx, cy));

    const fs::path dir = fs::temp_directory_path() / ("stillcut-first-win-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A dump every 60 frames, always to the same file: the last one is the state at the end
    // (not more often: a dump takes a while, and the window runs on the real clock).
    {
        std::ofstream script(dir / "dumps.jsonl");
        for (int frame = 60; frame < 20000; frame += 60)
            script << "{\"frame\": " << frame << ", \"dump\": \"" << (dir / "state.json").string() << "\"}\n";
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string out = (dir / "bot.txt").string();
        std::freopen(out.c_str(), "w", stdout);
        std::freopen((dir / "err.txt").string().c_str(), "w", stderr);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The GL driver and D-Bus keep allocations past exit (as in the other window runs).
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        ::execl(STILLCUT_BINARY, STILLCUT_BINARY, "--scene", "1", "--autoplay-stay", "--channel", "vivo", "--seed", "1",
                "--data-dir", (dir / "data").c_str(), "--script", (dir / "dumps.jsonl").c_str(), nullptr);
        ::_exit(127);
    }
    auto stop = [&] {
        ::kill(pid, SIGTERM);  // SDL turns it into a quit: the loop ends and the store is saved
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    };
    auto waitFor = [&](auto done, std::chrono::seconds limit) {
        // The dump is rewritten in place: a look may catch it half written, so the first
        // success counts, not a second look.
        const auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(200ms);
        }
    };

    const bool ended = waitFor([&] { return Slurp(dir / "bot.txt").find("\"result\"") != std::string::npos; }, 240s);
    if (!ended) {
        stop();
        FAIL() << "the bot did not finish level 1: " << Slurp(dir / "err.txt").substr(0, 2000);
    }
    const std::string line = Slurp(dir / "bot.txt");
    if (line.find("\"result\":\"win\"") == std::string::npos) {
        stop();
        FAIL() << "level 1 not won: " << line;
    }
    // The plain claim comes 2 s after the screen, scaled in over a moment: a dump tells when it
    // is fully there (a slow build's frames are long, so no fixed wait would do).
    std::string shown;  // the win screen's reward label, "+N"
    auto claimShown = [&] {
        const nlohmann::json dump = nlohmann::json::parse(Slurp(dir / "state.json"), nullptr, false);
        if (dump.is_discarded() || !dump.contains("scenes")) return false;
        const auto& entities = dump["scenes"][0]["entities"];
        const nlohmann::json* claim = FindEntity(entities, "Canvas/WinPanel/NoThanks");
        const nlohmann::json* label = FindEntity(entities, "Canvas/WinPanel/MoneyWin");
        if (!claim || !label || (*claim)["scale"][0].get<float>() < 0.999f) return false;
        for (const auto& c : (*label)["components"])
            if (c["type"] == "Text") shown = c["fields"]["text"].get<std::string>();
        return true;
    };
    if (!waitFor(claimShown, 120s)) {
        stop();
        FAIL() << "the plain claim never showed";
    }
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(shown.rfind("+", 0), 0u) << "no reward on the win screen";
    const std::string id = Output("xdotool search --name '^Stillcut$' 2>/dev/null | head -n 1");
    ASSERT_FALSE(id.empty()) << "no window titled Stillcut";
    const std::string window = id.substr(0, id.find('\n'));
    const std::string geometry = Output("xdotool getwindowgeometry --shell " + window);
    int w = 0, h = 0;
    std::istringstream g(geometry);
    for (std::string kv; std::getline(g, kv);) {
        if (kv.rfind("WIDTH=", 0) == 0) w = std::stoi(kv.substr(6));
        if (kv.rfind("HEIGHT=", 0) == 0) h = std::stoi(kv.substr(7));
    }
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // The canvas is the largest centred 720 x 1280 box in the window.
    const float scale = std::min(w / 720.0f, h / 1280.0f);
    const int px = int(std::lround((w - 720 * scale) / 2 + cx * scale));
    const int py = int(std::lround((h - 1280 * scale) / 2 + (1280 - cy) * scale));
    const std::string click = "xdotool mousemove --window " + window + " " + std::to_string(px) + " " +
                              std::to_string(py) + " sleep 0.2 mousedown 1 sleep 0.15 mouseup 1";
    ASSERT_EQ(std::system(click.c_str()), 0);

    // Level 2's home panel: the progress index moved on, the coins are in, the panel shows.
    nlohmann::json dump;
    auto atHome = [&] {
        dump = nlohmann::json::parse(Slurp(dir / "state.json"), nullptr, false);
        if (dump.is_discarded() || !dump.contains("prefs")) return false;
        const auto& prefs = dump["prefs"];
        return prefs.value("money", 0.0) > 0 && prefs.value("lvlV20", 0) == 1 &&
               dump.dump().find("\"Level2\"") != std::string::npos;
    };
    const bool home = waitFor(atHome, 120s);
    const int status = stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(dir / "err.txt").substr(0, 2000);
    ASSERT_TRUE(home) << "not at level 2 with the coins after the click at (" << px << ", " << py << ")";
    EXPECT_EQ("+" + std::to_string(std::lround(dump["prefs"]["money"].get<double>())), shown)
        << "the coins the win screen promised";
    const nlohmann::json* panel = FindEntity(dump["scenes"][0]["entities"], "Canvas/BeginPanel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE((*panel)["active"].get<bool>());
    EXPECT_FLOAT_EQ((*panel)["scale"][0].get<float>(), 1) << "the home panel is up, not scaled away";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace stillcut_test
