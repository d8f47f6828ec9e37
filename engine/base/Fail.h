#pragma once
// One idiom for refusing bad input and one for broken contracts, in every layer.
//
// Bad input (a truncated file, a count out of range, a malformed reply) is refused: log why, with the
// file and line that refused it, and return false (or null, or empty):
//
//     GD_FAIL_IF(count > kMax, "fnt: more than %zu characters", kMax);   // in a function returning bool
//     if (!header) return GD_FAIL("plist: no root element");           // an expression: false
//     return GD_FAIL_KEEP(name_, &error_, "bad layer %d", n);          // a reader that keeps its reason
//
// The logged line is "<context>: <reason> (<file>:<line>)" ("<reason> (<file>:<line>)" without a
// context); GD_FAIL_KEEP stores "<reason> (<file>:<line>)" in the string it is given, with the context in
// front when the context is part of what the reader reports (pass it in the reason then, and no context).
//
// A contract violation (a caller's bug, never bad data) is GD_ASSERT(condition): in debug builds it logs
// the condition with file and line and aborts; in release builds it logs and goes on.
#include <string>

namespace engine {

// Logs the error line described above, stores the reason in *keep when keep is not null; returns false.
bool failAt(const char* file, int line, const std::string& context, std::string* keep, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));
// Logs "contract broken: <condition> (<file>:<line>)"; aborts in debug builds.
void contractBroken(const char* file, int line, const char* condition);

}  // namespace engine

#define GD_FAIL(...) ::engine::failAt(__FILE__, __LINE__, std::string(), nullptr, __VA_ARGS__)
#define GD_FAIL_KEEP(context, keep, ...) ::engine::failAt(__FILE__, __LINE__, (context), (keep), __VA_ARGS__)
#define GD_FAIL_IF(condition, ...)                  \
    do {                                            \
        if (condition) return GD_FAIL(__VA_ARGS__); \
    } while (0)
#define GD_ASSERT(condition)                                                        \
    do {                                                                            \
        if (!(condition)) ::engine::contractBroken(__FILE__, __LINE__, #condition); \
    } while (0)
