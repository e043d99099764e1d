/*
 * Sends each log line to stderr, to an optional file and to the live captures, each with its own
 * filter or none. The settings and outputs sit in one shared state, and the Log functions that
 * touch it hold its mutex throughout. Captures add themselves on construction and leave on
 * destruction.
 */
#include "engine/core/Log.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;  // channel SDK worker threads may log too
    std::ofstream file;
    std::string filePath;
    bool fileFailed = false;
    bool quiet = false;
    bool verbose = false;
    // Whether stderr is a terminal a person reads; a pipe or a file (a tool, a test) gets every
    // line as written.
    bool terminal = ::isatty(STDERR_FILENO) == 1;
    std::vector<LogCapture*> captures;
};
// Built on first use, so logging already works during the start-up of other static objects.
LogState& State() {
    static LogState state;
    return state;
}
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "[info] ";
        case LogLevel::Warning: return "[warning] ";
        case LogLevel::Error: return "[error] ";
    }
    return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Quiet silences only this output, not the file or the captures. A terminal shows Info lines
    // only when verbose is set.
    if (!s.quiet && (!s.terminal || level != LogLevel::Info || s.verbose)) {
        std::string line = std::string(Prefix(level)).append(s.terminal ? StripMarkup(text) : std::string(text)).append("\n");
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    if (s.file.is_open()) {
        s.file << Prefix(level) << text << '\n';
        // Without the flush a failed write could stay hidden in the buffer, and the check below
        // would miss it.
        s.file.flush();
        if (!s.file) {
            // A full disk or a device that takes nothing: the loss is said once, where it is seen.
            s.file.close();
            s.fileFailed = true;
            const std::string line = "[error] cannot write the log file " + s.filePath +
                                     "; the lines from here on are not in it\n";
            // Written directly, even when quiet: a call to Write would lock the mutex this thread
            // already holds.
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
    }
    for (LogCapture* c : s.captures) c->lines.push_back({level, std::string(text)});
}

bool Log::OpenFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
    // Closing a stream with no open file sets its fail bit, which is cleared before the new file
    // is opened.
    s.file.clear();
    s.file.open(path, std::ios::out | std::ios::app);
    s.filePath = path;
    s.fileFailed = false;
    return s.file.is_open();
}

bool Log::FileFailed() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Stays true after the file is closed, until the next OpenFile.
    return s.fileFailed;
}

void Log::SetTerminal(bool terminal) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.terminal = terminal;
}

void Log::SetVerbose(bool verbose) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.verbose = verbose;
}

// Drops the listed tags and keeps their contents: "<color=red>Hi</color> <3" becomes "Hi <3". The
// name is cut at '=' and a leading '/' removed, so opening and closing forms match the same entry.
std::string Log::StripMarkup(std::string_view text) {
    static constexpr std::string_view kTags[] = {"b", "i", "color", "size"};
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
                tag = tag.substr(0, tag.find('='));
                bool known = false;
                for (std::string_view k : kTags) known = known || tag == k;
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // An unmatched '<' is copied alone and the scan resumes right after it, so in "a < b
        // <b>x</b>" the real tags are still found.
        out += text[i++];
    }
    return out;
}

void Log::CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
    s.file.clear();
}

void Log::SetQuiet(bool quiet) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
}

LogCapture::LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Removal is by value, so overlapping captures may end in any order.
    std::erase(s.captures, this);
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (const LogLine& l : lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::ContainsError(std::string_view fragment) const {
    for (const LogLine& l : lines)
        if (l.level == LogLevel::Error && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const LogLine& l : lines) n += l.level == level;
    return n;
}

}  // namespace engine
