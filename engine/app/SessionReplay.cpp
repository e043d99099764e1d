#include "engine/app/SessionReplay.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

namespace {
struct State {
    bool available = false;
    long frame = 0;
    long levelStart = 0;
    bool requested = false;
    long requestFrame = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void SessionReplay::MarkLevelStart() { S().levelStart = S().frame; }

bool SessionReplay::Request() {
    State& s = S();
    if (!s.available) {
        Log::Info("回放: this run keeps no recording (or is a replay itself); nothing to play");
        return false;
    }
    s.requested = true;
    s.requestFrame = s.frame;
    return true;
}

bool SessionReplay::Available() { return S().available; }

void SessionReplay::Begin(bool available) {
    S() = State{};
    S().available = available;
}

void SessionReplay::SetFrame(long frame) { S().frame = frame; }

bool SessionReplay::TakeRequest(long& levelStart, long& requestFrame) {
    State& s = S();
    if (!s.requested) return false;
    s.requested = false;
    levelStart = s.levelStart;
    requestFrame = s.requestFrame;
    return true;
}

void SessionReplay::End() { S() = State{}; }

int SessionReplay::RunChild(const std::vector<std::string>& args, const std::function<bool()>& pump) {
    std::vector<std::string> all{"/proc/self/exe"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0) return -1;
        if (!pump()) {
            kill(child, SIGTERM);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace engine
