#pragma once
// The platform log: debug priority, a tag and a text. Lines go to stderr and to an in-memory sink
// that tests read. Thread-safe.

#include <string>
#include <vector>

namespace engine {

struct LogLine {
    std::string tag;
    std::string text;
};

class Log {
  public:
    // printf-style; the text is formatted into one line.
    static void print(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void write(const std::string& tag, const std::string& text);

    // The sink keeps the most recent lines (bounded) for tests.
    static std::vector<LogLine> lines();
    static void clear();
    // True when some kept line contains `needle` (optionally only lines with the given tag).
    static bool contains(const std::string& needle, const std::string& tag = std::string());
    // Silences stderr output (the sink still records); tests of bad input use it to keep logs short.
    static void setEchoToStderr(bool echo);
};

}  // namespace engine

// Engine-wide convenience macro with the "engine" tag.
#define ENGINE_LOG(...) ::engine::Log::print("engine", __VA_ARGS__)
