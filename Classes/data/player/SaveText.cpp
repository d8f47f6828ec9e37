#include "data/player/SaveText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "common/TimeSystem.h"
#include "common/Tools.h"
#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

namespace savetext {

std::vector<std::string> split(const std::string& s, char sep) {
    const char separator[2] = {sep, 0};
    return Tools::componentsSeparatedByString(s, separator);
}

int toInt(const std::string& s) {
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (end == s.c_str()) return 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

bool toBool(const std::string& s) {
    if (s == "true") return true;
    if (s == "false") return false;
    return toInt(s) != 0;
}

bool pieceFlag(const std::string& s) { return !(s.empty() || s == "0" || s == "false"); }

std::tm currentDate() { return TimeSystem::getInstance()->getCurrentDate(); }

int daysOf(int year, int month, int day) { return TimeSystem::getDays(year, month, day); }

int today() { return TimeSystem::getInstance()->getDays(); }

std::string dayPrefix() { return TimeSystem::dayKeyPrefix(currentDate()); }

bool commit() {
    auto& ud = engine::UserDefault::getInstance();
    if (ud.flush()) return true;
    return GD_FAIL("player save: the settings store could not be written; the changes stay pending");
}

}  // namespace savetext
