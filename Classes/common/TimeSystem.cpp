/*
 * Reads the wall clock as a local date and derives the day number and the per-day settings key
 * from it; the other functions are plain calendar and text arithmetic on their arguments. No date
 * is kept between calls, so two calls on either side of midnight can disagree. Code that needs
 * matching values should take one date and pass it to the static functions.
 */
#include "common/TimeSystem.h"

#include <cstdio>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"

TimeSystem* TimeSystem::instance_ = nullptr;

namespace {
bool isLeap(int y) {
    return (y % 400 == 0) || (y % 4 == 0 && y % 100 != 0);
}
const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
}  // namespace

TimeSystem* TimeSystem::getInstance() {
    if (!instance_) {
        engine::log("!!!!!!!!!!!!!  create time system  !!!!!!!!!!!!!!!!!!!!!!!!");
        instance_ = new TimeSystem();
    }
    return instance_;
}

std::tm TimeSystem::getCurrentDate() const {
    std::time_t now = static_cast<std::time_t>(engine::WallClock::nowSeconds());
    std::tm out{};
    localtime_r(&now, &out);
    return out;
}

int TimeSystem::getDays() const {
    std::tm t = getCurrentDate();
    return getDays(t.tm_year, t.tm_mon, t.tm_mday);
}

int TimeSystem::getDays(int year, int months, int day) {
    if (year < 0) year = 0;
    if (months > 11) months = 11;
    if (months < 0) months = 0;
    const int Y = year + 1900;
    const int y = Y - 1;
    // Counts the days of the whole years before Y, with a leap day every 4 years except centuries
    // not divisible by 400. For 5 March 2024 (124, 2, 5) this is 738885; January and February add
    // 60, and the day adds 4, giving 738949.
    int days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 0; m < months; ++m) days += (m == 1 && isLeap(Y)) ? 29 : kMonthDays[m];
    // The day is not clamped, so day 0 gives the last day of the month before.
    return days + day - 1;
}

int TimeSystem::DaysInMonth(int year, int month) {
    if (month < 0 || month > 11) return -1;
    if (month == 1) return isLeap(year + 1900) ? 29 : 28;
    return kMonthDays[month];
}

std::string TimeSystem::formatTime(int seconds, bool withHours, bool emptyWhenZero, bool withoutColons) {
    int hours = 0, minutes = 0, secs = 0;
    // Negative times leave all three fields at 0 and so count as zero.
    if (seconds > 0) {
        hours = seconds / 3600;
        minutes = seconds / 60 - hours * 60;
        secs = seconds % 60;
    }
    if (hours == 0 && minutes == 0 && secs == 0 && emptyWhenZero) return std::string();
    char buf[64];
    if (withHours) {
        std::snprintf(buf, sizeof(buf), withoutColons ? "%02d%02d%02d" : "%02d:%02d:%02d", hours, minutes,
                      secs);
    } else if (hours >= 1) {
        // Seconds are dropped here: 3725 gives "01:02", the same text as 62 seconds, while
        // withHours gives "01:02:05".
        std::snprintf(buf, sizeof(buf), withoutColons ? "%02d%02d" : "%02d:%02d", hours, minutes);
    } else {
        std::snprintf(buf, sizeof(buf), withoutColons ? "%02d%02d" : "%02d:%02d", minutes, secs);
    }
    return buf;
}

bool TimeSystem::isTimeToReFresh(const std::tm* earlier, const std::tm* later, int /*hour*/) {
    if (!earlier || !later) return false;
    if (later->tm_year < earlier->tm_year) {
        engine::logWarning("!!!!!!!!!!!!!  错误时间  !!!!!!!!!!!!!!!!!!!!!!!!");
        return false;
    }
    return true;
}

std::string TimeSystem::toTime(int seconds, bool withDays) {
    if (!withDays) return std::string();
    // Part days are cut off: 90000 seconds give "1DAY" and 86399 give "0DAY".
    return std::to_string(static_cast<unsigned int>(seconds / 86400)) + "DAY";
}

// savetext::dayPrefix builds the same text, so a change of format must be made in both, and values
// stored under the old keys would no longer be found.
std::string TimeSystem::dayKeyPrefix(const std::tm& date) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%dY_%dM_%dD_", date.tm_year, date.tm_mon, date.tm_mday);
    return buf;
}

std::string TimeSystem::getTodayKey(const std::string& suffix) const {
    return dayKeyPrefix(getCurrentDate()) + suffix;
}
