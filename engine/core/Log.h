#pragma once
// Engine log: info, warning and error lines, UTF-8 text written exactly as given.
// Every line goes, exactly as given, to the log file when one is opened and to the captures of
// tests. A terminal (stderr, when it is one) shows warnings and errors; the info lines (the
// game's own chatter, its debug lines) only when made verbose, and there without their rich-text
// markup. A stderr that is a pipe or a file (a tool or a test reading the run) gets every line
// exactly as given.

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

    // Also append every line to this file; returns false when it cannot be opened. When a write
    // to it fails, stderr says so once and the file gets no more lines.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    // Whether a write to the file opened last has failed.
    static bool FileFailed();
    // Silences stderr (the file and captures still receive lines).
    static void SetQuiet(bool quiet);
    // Info lines reach the terminal too.
    static void SetVerbose(bool verbose);
    // Whether stderr is read as a terminal (found out at start; tests set it).
    static void SetTerminal(bool terminal);
    // `text` without rich-text tags (<b>, </b>, <color=#21FF16>, </color>, <i>, <size=..>).
    static std::string StripMarkup(std::string_view text);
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
