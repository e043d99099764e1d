#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/DesktopCrashReporter.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Throw() {
    throw std::runtime_error("progress record lost");
}
// The test runner catches what a test body throws; a noexcept frame lets it escape as in a game.
void ThrowUncaught() noexcept {
    Throw();
}

// Runs `crash` in a child that has the handler enabled; returns the child's wait status.
int CrashInChild(const std::string& dataDir, void (*crash)()) {
    pid_t child = fork();
    if (child == 0) {
        Log::SetQuiet(true);
        // What the player's terminal would show, read back by the test.
        const int err = open((dataDir + ".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, STDERR_FILENO);
        DesktopCrashReporter reporter(dataDir);
        reporter.SetDebug(false);
        reporter.Initialize("test-app-7");
        reporter.SetRecordingPath("/runs/last-run.jsonl");
        reporter.EnableExceptionHandler();
        crash();
        _exit(99);  // the crash did not end the process
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

std::string OnlyReport(const std::string& dataDir) {
    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(dataDir))
        if (entry.path().filename().string().rfind("crash-", 0) == 0) reports.push_back(entry.path());
    if (reports.size() != 1) return "expected one report, found " + std::to_string(reports.size());
    std::ifstream in(reports[0]);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DesktopCrashReporter, FatalEndsWriteAReportAndKeepTheirCause) {
    struct Case {
        const char* name;
        void (*crash)();
        int signal;
        const char* cause;
    };
    const Case cases[] = {
        {"segmentation fault", [] { raise(SIGSEGV); }, SIGSEGV, "cause: signal 11 (SIGSEGV)"},
        {"arithmetic fault", [] { raise(SIGFPE); }, SIGFPE, "cause: signal 8 (SIGFPE)"},
        {"abort", [] { std::abort(); }, SIGABRT, "cause: signal 6 (SIGABRT)"},
        {"uncaught exception", ThrowUncaught, SIGABRT,
         "cause: uncaught exception std::runtime_error: progress record lost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string data = dir.Sub("data");
        const int status = CrashInChild(data, c.crash);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        EXPECT_EQ(WTERMSIG(status), c.signal);
        const std::string report = OnlyReport(data);
        EXPECT_NE(report.find("app id: test-app-7"), std::string::npos) << report;
        EXPECT_NE(report.find("recording: /runs/last-run.jsonl\n"), std::string::npos)
            << "the crash can be replayed from the run's recording: " << report;
        EXPECT_NE(report.find(c.cause), std::string::npos) << report;
        EXPECT_NE(report.find("backtrace:\n"), std::string::npos) << report;
        // One report per crash: abort() after an uncaught exception must not overwrite it.
        EXPECT_EQ(report.find("cause:"), report.rfind("cause:")) << report;
        std::ifstream errIn(data + ".stderr");
        const std::string err{std::istreambuf_iterator<char>(errIn), std::istreambuf_iterator<char>()};
        EXPECT_NE(err.find("crash report written to " + data + "/crash-"), std::string::npos)
            << "stderr says where the report is, outside debug mode too: " << err;
    }
}

TEST(DesktopCrashReporter, ReportPathIsInTheDataFolder) {
    test::TempDir dir;
    DesktopCrashReporter reporter(dir.Sub("new"));
    EXPECT_TRUE(reporter.ReportPath().empty());
    // Enabling in this process would replace the test runner's own handlers, so the path is
    // checked in a child.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    if (child == 0) {
        Log::SetQuiet(true);
        reporter.EnableExceptionHandler();
        const std::string& path = reporter.ReportPath();
        bool ok = fs::is_directory(dir.Sub("new")) &&
                  fs::path(path).parent_path() == fs::path(dir.Sub("new")) &&
                  fs::path(path).filename().string().rfind("crash-", 0) == 0 && !fs::exists(path);
        _exit(ok ? 0 : 1);
    }
    close(pipeFds[0]);
    close(pipeFds[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace engine
