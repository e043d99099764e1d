#pragma once
// Engine log: info, warning and error lines, UTF-8 text written exactly as given.
// Lines go to stderr and, when opened, to a file; tests can capture them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Also append every line to this file; returns false when it cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    // Silences stderr (the file and captures still receive lines).
    static void SetQuiet(bool quiet);
};

// While alive, records every line written to the log (tests read `lines`).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines;
    bool Contains(std::string_view fragment) const;
    bool ContainsError(std::string_view fragment) const;
    int Count(LogLevel level) const;
};

}  // namespace engine
