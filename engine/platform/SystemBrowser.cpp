/*
 * Checks that a string is an http or https address, then passes it to a replaceable launcher, to
 * xdg-open, or just to the log. The check comes first, so a launcher never sees a refused address.
 * Which route is taken depends on two file-wide variables that have no lock.
 */
#include "engine/platform/SystemBrowser.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

bool gEnabled = false;
std::function<bool(const std::string&)> gLauncher;

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// xdg-open in a grandchild: the child exits at once, so no zombie is left for the game to reap,
// and the browser never holds the game's terminal.
bool LaunchXdgOpen(const std::string& url) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::fork() != 0) ::_exit(0);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        // The address is a single argument and no shell parses it, so an & in a query stays part
        // of it.
        std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
        ::execvp("xdg-open", argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // This status is the short-lived child's own; the result of xdg-open is not part of it.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool SystemBrowser::IsWebAddress(std::string_view url) {
    size_t rest = 0;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (url.size() == rest) return false;  // no host
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // Refuses spaces, control characters and DEL. Without the unsigned cast, bytes from 0x80
        // up could compare as negative and be refused too.
        if (u <= 0x20 || u == 0x7F) return false;
    }
    return true;
}

bool SystemBrowser::Open(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Error("not a web address, not opened: \"" + url.substr(0, 200) + "\"");
        return false;
    }
    // A set launcher takes precedence even while gEnabled is false, and its result is returned as
    // it is.
    if (gLauncher) return gLauncher(url);
    if (!gEnabled) {
        Log::Info("browser: " + url);
        return true;
    }
    Log::Info("opening in the browser: " + url);
    if (!LaunchXdgOpen(url)) {
        Log::Error("the browser could not be started for " + url);
        return false;
    }
    return true;
}

void SystemBrowser::Enable(bool on) { gEnabled = on; }

void SystemBrowser::SetLauncher(std::function<bool(const std::string&)> launcher) { gLauncher = std::move(launcher); }

}  // namespace engine
