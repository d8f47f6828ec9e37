/*
 * Reads saved text back as pieces, numbers and flags, works out the local day, and flushes the
 * settings store. Malformed text is not reported but falls back to a value. The day number and
 * prefix follow the same arithmetic and format as TimeSystem, so the two must change together.
 */
#include "data/SaveText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

namespace savetext {

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    // A find without a match sets p to the end, so start becomes size + 1 and the loop stops.
    // "a,,b," gives "a" and "b".
    while (start <= s.size()) {
        size_t p = s.find(sep, start);
        if (p == std::string::npos) p = s.size();
        if (p > start) out.push_back(s.substr(start, p - start));
        start = p + 1;
    }
    return out;
}

int toInt(const std::string& s) {
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // Text that does not start with a number gives 0, while "12ab" gives 12.
    if (end == s.c_str()) return 0;
    // strtoll stops at the long long limits, so longer numbers are clamped here too: "3000000000"
    // gives 2147483647.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

bool toBool(const std::string& s) {
    if (s == "true") return true;
    if (s == "false") return false;
    // Other spellings are read as numbers: "1" is true, but "True" is false because it converts to
    // 0.
    return toInt(s) != 0;
}

std::tm currentDate() {
    std::time_t t = static_cast<std::time_t>(engine::WallClock::nowSeconds());
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

int daysOf(int year, int month, int day) {
    if (year < 0) year = 0;
    if (month > 11) month = 11;
    if (month < 0) month = 0;
    static const int kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int Y = year + 1900;
    const int y = Y - 1;
    const bool leap = (Y % 400 == 0) || (Y % 4 == 0 && Y % 100 != 0);
    int days = y * 365 + y / 4 - y / 100 + y / 400;
    // The leap day counts only once February is a whole month past, from 1 March on.
    for (int m = 0; m < month; ++m) days += kLen[m] + (m == 1 && leap ? 1 : 0);
    return days + day - 1;
}

int today() {
    std::tm d = currentDate();
    return daysOf(d.tm_year, d.tm_mon, d.tm_mday);
}

std::string dayPrefix() {
    std::tm d = currentDate();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%dY_%dM_%dD_", d.tm_year, d.tm_mon, d.tm_mday);
    return buf;
}

bool commit() {
    auto& ud = engine::UserDefault::getInstance();
    if (ud.flush()) return true;
    engine::logError("player save: the settings store could not be written; the changes stay pending");
    return false;
}

}  // namespace savetext
