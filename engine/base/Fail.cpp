/*
 * Formats refusals and broken contracts into single lines for the error log, each ending with the
 * source position.
 */
#include "engine/base/Fail.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {
namespace {
// The file's name without its folders: the build may name sources by long relative paths.
const char* baseName(const char* file) {
    const char* slash = std::strrchr(file, '/');
    return slash ? slash + 1 : file;
}
}  // namespace

bool failAt(const char* file, int line, const std::string& context, std::string* keep, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string text = vformat(fmt, ap);
    va_end(ap);
    std::string reason = text + " (" + baseName(file) + ":" + std::to_string(line) + ")";
    // The finished text is passed as an argument to "%s", so a percent sign in it is not read as a
    // format.
    if (context.empty())
        logError("%s", reason.c_str());
    else
        logError("%s: %s", context.c_str(), reason.c_str());
    // Moved only after either log branch has read it; the kept text leaves the context out.
    if (keep) *keep = std::move(reason);
    return false;
}

void contractBroken(const char* file, int line, const char* condition) {
    logError("contract broken: %s (%s:%d)", condition, baseName(file), line);
#ifndef NDEBUG
    std::abort();
#endif
}

}  // namespace engine
