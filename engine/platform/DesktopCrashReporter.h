#pragma once
// Crash reporter of desktop builds: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// or an uncaught exception it writes a report file to the data folder, then lets the process die
// of the same cause, so the exit status and any core dump stay what they would have been.
//
// The report path and its header are formatted when the handler is enabled: inside a signal
// handler only async-signal-safe calls are allowed (open, write, close, raise), so nothing there
// allocates or formats through the C library.
//
// The handler is process-wide; the state of the last reporter enabled is the one used.

#include <string>

#include "engine/platform/CrashReporter.h"

namespace engine {

class DesktopCrashReporter final : public CrashReporter {
public:
    explicit DesktopCrashReporter(std::string dataFolder);

    void SetDebug(bool debug) override;
    void Initialize(std::string_view appId) override;
    // Creates the data folder if needed and installs the handlers; a second call only refreshes
    // the report header.
    void EnableExceptionHandler() override;

    // crash-<UTC start time>-<pid>.txt in the data folder; set when the handler is enabled.
    const std::string& ReportPath() const { return reportPath; }
    const std::string& AppId() const { return appId; }
    // The recording of the running session, named in every report so the crash can be replayed
    // (docs/command-line.md); empty: none.
    void SetRecordingPath(std::string path);

private:
    void PublishState();

    std::string dataDir;
    std::string appId;
    std::string reportPath;
    std::string recordingPath;
    bool debug = false;
    bool enabled = false;
};

}  // namespace engine
