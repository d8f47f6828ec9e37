/*
 * Formats printf-style messages and hands them to a sink, or to stderr when none is set. The log
 * functions format first and then call logAt, which filters by level. One mutex guards the sink
 * and the level, so lines from several threads do not interleave.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace engine {
namespace {

// This and the two accessors below use function-local statics, so logging works even from another
// file's static initialiser.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
LogSink& sinkRef() {
    static LogSink s;
    return s;
}
// Read once, at the first use of the level. Matching is case-sensitive; "info" and unknown words
// both end at Info.
LogLevel initialLevel() {
    const char* env = std::getenv("GD_LOG_LEVEL");
    if (!env) return LogLevel::Info;
    if (!std::strcmp(env, "debug")) return LogLevel::Debug;
    if (!std::strcmp(env, "warning")) return LogLevel::Warning;
    if (!std::strcmp(env, "error")) return LogLevel::Error;
    return LogLevel::Info;
}
LogLevel& levelRef() {
    static LogLevel l = initialLevel();
    return l;
}

const char* levelTag(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warning: return "W";
        case LogLevel::Error: return "E";
    }
    return "?";
}

}  // namespace

std::string vformat(const char* fmt, va_list ap) {
    va_list copy;
    // Measuring consumes an argument list, so it runs on a copy and leaves ap for the real write.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // Covers both a formatting error and an empty result.
    if (n <= 0) return std::string();
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, ap);
    return std::string(buf.data(), static_cast<size_t>(n));
}

// The sink runs with the mutex held, so it must not log or change the sink or level: the mutex is
// not recursive.
void logAt(LogLevel level, const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex());
    if (level < levelRef()) return;
    if (sinkRef()) {
        sinkRef()(level, line);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", levelTag(level), line.c_str());
}

// A macro because va_start must stand in the variadic function itself. Formatting happens even for
// lines the level then drops.
#define GD_LOG_BODY(level)          \
    va_list ap;                     \
    va_start(ap, fmt);              \
    std::string s = vformat(fmt, ap); \
    va_end(ap);                     \
    logAt(level, s)

void log(const char* fmt, ...) { GD_LOG_BODY(LogLevel::Info); }
void logDebug(const char* fmt, ...) { GD_LOG_BODY(LogLevel::Debug); }
void logWarning(const char* fmt, ...) { GD_LOG_BODY(LogLevel::Warning); }
void logError(const char* fmt, ...) { GD_LOG_BODY(LogLevel::Error); }

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    sinkRef() = std::move(sink);
}

void setLogLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(logMutex());
    levelRef() = level;
}

}  // namespace engine
