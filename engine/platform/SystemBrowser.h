#pragma once
// Opens a web address in the desktop's browser. Only http:// and https:// addresses with no
// spaces or control characters are opened; anything else is refused with an error line, so a
// setting or a message can never make it start a program or open a local file. The address is
// handed to xdg-open as one argument of a forked process (no shell reads it).
//
// Off until the app turns it on for a windowed run: headless runs and tests only log the address
// (or hand it to the launcher a test sets).

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class SystemBrowser {
public:
    // True for an address this class would open.
    static bool IsWebAddress(std::string_view url);
    // Opens the address; false when it is refused or the browser cannot be started.
    static bool Open(const std::string& url);
    // Window runs switch the real browser on.
    static void Enable(bool on);
    // Replaces the browser (tests); an empty launcher goes back to the default.
    static void SetLauncher(std::function<bool(const std::string& url)> launcher);
};

}  // namespace engine
