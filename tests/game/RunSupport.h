#pragma once
// Helpers for tests that run the real stillcut program and read its dumps.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace game::testing {

// The entity at a '/'-separated path in a dump's entity list, or nullptr.
inline const nlohmann::json* FindEntity(const nlohmann::json& list, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string name = path.substr(0, slash);
    for (const auto& e : list)
        if (e["name"] == name)
            return slash == std::string::npos ? &e : FindEntity(e["children"], path.substr(slash + 1));
    return nullptr;
}

// The fields of an entity's first component of `type` in a dump, or null when it has none.
inline const nlohmann::json& ComponentFields(const nlohmann::json& entity, const std::string& type) {
    for (const auto& c : entity["components"])
        if (c["type"] == type) return c["fields"];
    static const nlohmann::json none;
    return none;
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A script's dump line at `frame` to `file`, holding only the subtrees of `entities` and, when
// given, only the `components` named (docs/dump-format.md): a test dumps what it reads.
inline std::string DumpLine(long frame, const std::filesystem::path& file, const std::vector<std::string>& entities,
                            const std::vector<std::string>& components = {}) {
    nlohmann::json line = {{"frame", frame}, {"dump", file.string()}};
    if (!entities.empty()) line["entities"] = entities;
    if (!components.empty()) line["components"] = components;
    return line.dump() + "\n";
}

// Runs stillcut with `args` (output discarded); the exit code, or -1 when it did not exit.
inline int RunStillcut(const std::string& args) {
    const std::string cmd = std::string(STILLCUT_BINARY) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs stillcut with `args`; what it wrote on stdout (stderr discarded).
inline std::string RunStillcutOutput(const std::string& args) {
    const std::string cmd = std::string(STILLCUT_BINARY) + " " + args + " 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// Fills `assets` with links to the game's own assets, but for the template Levels/`ownLevel`, which
// the test writes there itself.
inline void LinkGameAssetsBut(const std::filesystem::path& assets, const std::string& ownLevel = "Level1.json") {
    namespace fs = std::filesystem;
    fs::create_directories(assets / "Levels");
    for (const auto& entry : fs::directory_iterator(STILLCUT_ASSETS_DIR))
        if (entry.path().filename() != "Levels") fs::create_symlink(entry.path(), assets / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(fs::path(STILLCUT_ASSETS_DIR) / "Levels"))
        if (entry.path().filename() != ownLevel) fs::create_symlink(entry.path(), assets / "Levels" / entry.path().filename());
}

// A test that runs the program in a folder of its own, named after the test (so a failed run's
// files can be found), emptied first and removed after.
class ScratchFolderTest : public ::testing::Test {
public:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() / ("stillcut-" + std::string(info->test_suite_name()) + "-" +
                                                        info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string P(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

// A text's lines, and lines joined back into a text (a recording, a script).
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}
inline std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// What a run of stillcut ended with: its exit code (-1 when it did not exit) and its stderr.
struct RunOutcome {
    int code = -1;
    std::string err;
};

// Runs stillcut with `args` (no standard input, stdout discarded), its stderr kept in `errFile`.
// `prefix` runs in a shell first and the program then takes the shell's process id (exec), so the
// prefix knows the id the program will run under. A run that blocks is stopped after
// `limitSeconds` (exit 124) rather than hold the tests up.
inline RunOutcome RunStillcutCapturing(const std::string& args, const std::filesystem::path& errFile,
                                       const std::string& prefix = "", int limitSeconds = 280) {
    const std::string cmd = "timeout " + std::to_string(limitSeconds) + " sh -c '" + prefix + " exec " +
                            STILLCUT_BINARY + " " + args + "' </dev/null >/dev/null 2>" + errFile.string();
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(errFile)};
}

// In a forked child: becomes stillcut with `args`, or exits 127 when it cannot.
[[noreturn]] inline void ExecStillcut(const std::vector<std::string>& args) {
    std::vector<std::string> copy;
    copy.push_back(STILLCUT_BINARY);
    copy.insert(copy.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace game::testing
