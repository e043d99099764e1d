/*
 * Starts a second copy of the running executable and polls it, so that pump gets its turns on the
 * calling thread.
 */
#include "engine/platform/SelfProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace engine {

int SelfProcess::Run(const std::vector<std::string>& args, const std::function<bool()>& pump) {
    // The arguments go to the program as they are, never through a shell.
    std::vector<std::string> all{"/proc/self/exe"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of all, which must stay unchanged until posix_spawn has
    // returned.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child still runs.
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0) return -1;
        if (!pump()) {
            kill(child, SIGTERM);
            // Reaps the stopped child, blocking until it has ended.
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    // A child ended by a signal has no exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace engine
