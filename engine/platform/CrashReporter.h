#pragma once
// Crash reporting, set up once at start-up: debug switch, initialisation with the app identifier
// the crash service knows the build by (a build setting), then the handler for fatal signals and
// uncaught exceptions.

#include <string_view>

namespace engine {

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    // Debug mode also prints reports to stderr and logs what the reporter does.
    virtual void SetDebug(bool debug) = 0;
    virtual void Initialize(std::string_view appId) = 0;
    virtual void EnableExceptionHandler() = 0;
};

}  // namespace engine
