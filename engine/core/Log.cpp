/*
 * Fans a log line out to stderr, an optional file and the live LogCapture objects, all held in one
 * shared LogState behind a mutex. Write holds that lock for the whole line, so lines from
 * different threads do not interleave. A LogCapture adds its own address to the shared list when
 * built and removes it when destroyed, and Write appends straight into its lines.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;  // channel SDK worker threads may log too
    std::ofstream file;
    bool quiet = false;
    std::vector<LogCapture*> captures;
};
LogState& State() {
    // Built on first use, so code running during static initialisation can already log.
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
    if (!s.quiet) {
        // Joined into one string so the line goes out in a single fwrite.
        std::string line = std::string(Prefix(level)).append(text).append("\n");
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    if (s.file.is_open()) {
        s.file << Prefix(level) << text << '\n';
        // Flushed per line so the latest messages have left the stream's buffer if the process
        // dies.
        s.file.flush();
    }
    for (LogCapture* c : s.captures) c->lines.push_back({level, std::string(text)});
}

bool Log::OpenFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // open() fails on a stream that already has a file, so any earlier one is closed first.
    s.file.close();
    s.file.open(path, std::ios::out | std::ios::app);
    return s.file.is_open();
}

void Log::CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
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
