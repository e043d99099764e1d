#include "engine/platform/DesktopCrashReporter.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#else
// The browser build's C library keeps no native stack: the report says where it happened through
// its cause, and the browser's console shows the script's own stack.
namespace {
int backtrace(void**, int) { return 0; }
void backtrace_symbols_fd(void* const*, int, int) {}
}  // namespace
#endif

namespace engine {

namespace {

[[maybe_unused]] constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler needs, formatted beforehand into fixed buffers.
struct CrashState {
    // An empty path means no report file: OpenReport then fails and the report goes to stderr.
    char path[4096] = {};
    char header[2048] = {};
    std::size_t headerLength = 0;
    volatile std::sig_atomic_t debug = 0;
};
CrashState crashState;

// A stack of its own, so a stack overflow can still be reported. Fixed size: SIGSTKSZ is no
// longer a constant in recent C libraries.
[[maybe_unused]] alignas(16) char alternateStack[64 * 1024];

// --- Async-signal-safe output: only write(2) and arithmetic. ---

std::size_t Length(const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

// One write may accept only part of the data, so the loop advances by what was taken. An
// interrupted call is retried; any other error drops the rest, since a crashing process has
// nowhere to report it.
void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void WriteText(int fd, const char* text) {
    WriteAll(fd, text, Length(text));
}

// Digits come out lowest first, so the buffer is filled from its end backwards: -120 stores 0, 2,
// 1, then the sign. A 64-bit value needs at most 20 characters, which fit in 24.
void WriteDecimal(int fd, long value) {
    char buffer[24];
    char* end = buffer + sizeof buffer;
    char* p = end;
    // Negating as unsigned keeps the most negative long well defined, as its magnitude does not
    // fit in a long.
    unsigned long magnitude =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    // The body runs at least once, so zero prints as "0".
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) *--p = '-';
    WriteAll(fd, p, static_cast<std::size_t>(end - p));
}

void WriteHex(int fd, std::uintptr_t value) {
    // Two digits per byte plus the "0x" prefix: 18 characters for an 8-byte value, with no
    // terminator because the length is passed on.
    char buffer[2 + 2 * sizeof value];
    char* end = buffer + sizeof buffer;
    char* p = end;
    do {
        *--p = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value > 0);
    *--p = 'x';
    *--p = '0';
    WriteAll(fd, p, static_cast<std::size_t>(end - p));
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

// Writes the report for a signal to one descriptor.
void WriteSignalReport(int fd, int sig, const siginfo_t* info) {
    WriteAll(fd, crashState.header, crashState.headerLength);
    WriteText(fd, "cause: signal ");
    WriteDecimal(fd, sig);
    WriteText(fd, " (");
    WriteText(fd, SignalName(sig));
    WriteText(fd, ")\n");
    // Only these four signals carry a fault address in si_addr; for SIGABRT the field would mean
    // nothing.
    if (info && (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL)) {
        WriteText(fd, "address: ");
        WriteHex(fd, reinterpret_cast<std::uintptr_t>(info->si_addr));
        WriteText(fd, "\n");
    }
    WriteText(fd, "backtrace:\n");
    // Safe here because it was called once when the handler was installed: that first call is the
    // one that loads the unwinder and may allocate.
    void* frames[64];
    int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
}

void WriteReportPath() {
    WriteText(STDERR_FILENO, "crash report written to ");
    WriteText(STDERR_FILENO, crashState.path);
    WriteText(STDERR_FILENO, "\n");
}

// Returns -1 when there is no usable path or the open fails, which callers take as the cue to use
// stderr. An existing report at the same path is truncated.
int OpenReport() {
    if (crashState.path[0] == '\0') return -1;
    return open(crashState.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

extern "C" void OnFatalSignal(int sig, siginfo_t* info, void*) {
    int fd = OpenReport();
    if (fd >= 0) {
        WriteSignalReport(fd, sig, info);
        close(fd);
    }
    if (crashState.debug || fd < 0) {
        WriteText(STDERR_FILENO, "\n");
        WriteSignalReport(STDERR_FILENO, sig, info);
    }
    // Whoever watches the terminal learns where the report is, debug mode or not.
    if (fd >= 0) WriteReportPath();
    // SA_RESETHAND has put the default action back and SA_NODEFER lets it act at once: the
    // process ends of this very signal.
    raise(sig);
}

// Not a signal context: allocating is allowed here.
std::string DescribeCurrentException() {
    std::exception_ptr current = std::current_exception();
    if (!current) return "std::terminate called without an active exception";
    std::string type = "unknown type";
#ifndef __EMSCRIPTEN__  // the browser's exceptions do not give the thrown type
    if (const std::type_info* info = abi::__cxa_current_exception_type()) {
        int status = 0;
        char* readable = abi::__cxa_demangle(info->name(), nullptr, nullptr, &status);
        type = status == 0 && readable ? readable : info->name();
        std::free(readable);
    }
#endif
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return "uncaught exception " + type + ": " + e.what();
    } catch (...) {
        return "uncaught exception " + type;
    }
}

[[noreturn]] void OnTerminate() {
    // The text is built before the report is opened, so the file and stderr get the same cause.
    const std::string cause = DescribeCurrentException();
    auto write = [&](int fd) {
        WriteAll(fd, crashState.header, crashState.headerLength);
        WriteText(fd, "cause: ");
        WriteAll(fd, cause.data(), cause.size());
        WriteText(fd, "\nbacktrace:\n");
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), fd);
    };
    int fd = OpenReport();
    if (fd >= 0) {
        write(fd);
        close(fd);
    }
    if (crashState.debug || fd < 0) write(STDERR_FILENO);
    if (fd >= 0) WriteReportPath();
    // abort() must not pass through the signal handler and overwrite this report.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGABRT, &fallback, nullptr);
    std::abort();
}

// The buffer must hold the longest format in use: the ISO form takes 20 characters plus the
// terminator.
std::string UtcStamp(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &tm);
    return buffer;
}

}  // namespace

DesktopCrashReporter::DesktopCrashReporter(std::string dataFolder) : dataDir(std::move(dataFolder)) {}

void DesktopCrashReporter::SetDebug(bool on) {
    debug = on;
    // Before enabling there is no report path to publish; EnableExceptionHandler picks up the
    // stored value later.
    if (enabled) PublishState();
}

void DesktopCrashReporter::Initialize(std::string_view id) {
    appId = std::string(id);
    if (appId.empty()) Log::Warning("Crash reporter: initialised without an app identifier");
    if (debug) Log::Info("Crash reporter: initialised with app identifier " + appId);
    if (enabled) PublishState();
}

void DesktopCrashReporter::PublishState() {
    std::string header = "Crash report\napp id: " + appId + "\nprocess: " + std::to_string(getpid()) +
                         "\nstarted: " + UtcStamp("%Y-%m-%dT%H:%M:%SZ") + "\n";
    if (!recordingPath.empty()) header += "recording: " + recordingPath + "\n";
    // Leaves room for the terminator: a header of 2048 characters or more is cut to 2047.
    if (header.size() >= sizeof crashState.header) header.resize(sizeof crashState.header - 1);
    if (reportPath.size() >= sizeof crashState.path) {
        Log::Error("Crash reporter: the report path " + reportPath +
                   " is too long; reports go to stderr only");
        crashState.path[0] = '\0';
    } else {
        // The extra byte copies the terminator, which open() and WriteText rely on.
        std::memcpy(crashState.path, reportPath.c_str(), reportPath.size() + 1);
    }
    std::memcpy(crashState.header, header.c_str(), header.size() + 1);
    crashState.headerLength = header.size();
    crashState.debug = debug ? 1 : 0;
}

void DesktopCrashReporter::SetRecordingPath(std::string path) {
    recordingPath = std::move(path);
    if (enabled) PublishState();
}

void DesktopCrashReporter::EnableExceptionHandler() {
    if (reportPath.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (ec)
            Log::Error("Crash reporter: cannot create the data folder " + dataDir + ": " + ec.message() +
                       "; reports go to stderr only");
        reportPath = (std::filesystem::path(dataDir) /
                      ("crash-" + UtcStamp("%Y%m%d-%H%M%S") + "-" + std::to_string(getpid()) + ".txt"))
                         .string();
    }
    PublishState();
    if (enabled) return;
    enabled = true;

    void* warmUp[2];
    backtrace(warmUp, 2);

#ifndef __EMSCRIPTEN__  // a page takes no signals: a fault there aborts the script, in the console
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    for (int sig : kFatalSignals) sigaction(sig, &action, nullptr);
#endif
    std::set_terminate(OnTerminate);

    if (debug) Log::Info("Crash reporter: handler enabled, reports go to " + reportPath);
}

}  // namespace engine
