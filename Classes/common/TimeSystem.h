#pragma once
// The one source of the local calendar date for the daily features: today's date, day numbers (days since
// 1 January of year 1, proleptic Gregorian, that day being 0), per-day settings keys and countdown texts.
// Every call reads the wall clock (engine::WallClock, which tests can set) afresh.
#include <ctime>
#include <string>

#include "engine/base/Ref.h"

class TimeSystem : public engine::Ref {
public:
    // Made on first use and kept for the life of the process.
    static TimeSystem* getInstance();

    // Today's local broken-down time (years since 1900, month 0-11, day 1-31), as a copy of its own:
    // unlike the C library's shared buffer it stays valid and is safe to use from any thread.
    std::tm getCurrentDate() const;
    // The day number of today's local date.
    int getDays() const;
    // The day number of a date in broken-down terms: years since 1900 (negative counts as 0),
    // whole months before the date (0-11; larger counts as 11, negative as 0), day of the month.
    static int getDays(int year, int months, int day);
    // Month 0-11 of a year (since 1900): its length; -1 for any other month.
    static int DaysInMonth(int year, int month);

    // Countdown text: "%02d:%02d:%02d" with hours, else "%02d:%02d" of hours and minutes (from one hour
    // on) or of minutes and seconds; without colons on request; "" for zero when emptyWhenZero.
    static std::string formatTime(int seconds, bool withHours, bool emptyWhenZero, bool withoutColons);
    // True when later's year is not before earlier's (the hour is not looked at).
    static bool isTimeToReFresh(const std::tm* earlier, const std::tm* later, int hour);
    // Whole days of seconds followed by "DAY" when withDays, else "".
    static std::string toTime(int seconds, bool withDays);
    void update(float dt) {}

    // The per-day settings-key prefix "%dY_%dM_%dD_" of a broken-down date, with its fields as they are
    // (5 March 2024 gives "124Y_2M_5D_").
    static std::string dayKeyPrefix(const std::tm& date);
    // dayKeyPrefix(today) followed by suffix, e.g. getTodayKey("TodayCanSignIn").
    std::string getTodayKey(const std::string& suffix) const;

private:
    TimeSystem() = default;
    static TimeSystem* instance_;
};
