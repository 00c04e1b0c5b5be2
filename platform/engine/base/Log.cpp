/*
 * Formats a message, then records it in one process-wide state that holds the lines, the echo flag
 * and the mutex guarding both. Formatting happens before the lock is taken, so only the output and
 * the bookkeeping are serialised.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

namespace engine {

namespace {
constexpr size_t kMaxKeptLines = 4096;

struct LogState {
    std::mutex mutex;
    std::deque<LogLine> lines;
    bool echo = true;
};

LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void Log::print(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring consumes an argument list, so the first pass works on a copy and the second on the
    // original.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        // One extra byte for the terminator, cut off again below: "a%d" with 5 needs 2 characters,
        // so 3 bytes, then 2.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);
    write(tag ? tag : "", text);
}

void Log::write(const std::string& tag, const std::string& text) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.echo) std::fprintf(stderr, "D/%s: %s\n", tag.c_str(), text.c_str());
    s.lines.push_back({tag, text});
    // Each write adds one line, so dropping one is enough to keep the limit.
    if (s.lines.size() > kMaxKeptLines) s.lines.pop_front();
}

std::vector<LogLine> Log::lines() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return {s.lines.begin(), s.lines.end()};
}

void Log::clear() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lines.clear();
}

bool Log::contains(const std::string& needle, const std::string& tag) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const LogLine& l : s.lines) {
        if (!tag.empty() && l.tag != tag) continue;
        if (l.text.find(needle) != std::string::npos) return true;
    }
    return false;
}

void Log::setEchoToStderr(bool echo) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.echo = echo;
}

}  // namespace engine
