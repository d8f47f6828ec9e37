#pragma once
// The engine's log. Every layer logs through here; tests may capture the lines.
#include <cstdarg>
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// printf-style logging.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logAt(LogLevel level, const std::string& line);
// printf-style formatting into a string (what the log functions use).
std::string vformat(const char* fmt, va_list ap);

// Replaces where lines go (default: stderr). Pass an empty function to restore the default.
// The sink may be called from any thread; calls are serialised.
using LogSink = std::function<void(LogLevel, const std::string&)>;
void setLogSink(LogSink sink);

// Lines below this level are dropped (default: Info; GD_LOG_LEVEL=debug|info|warning|error overrides).
void setLogLevel(LogLevel level);

}  // namespace engine
