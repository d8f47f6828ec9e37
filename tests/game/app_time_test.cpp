// Day numbers, per-day key prefixes and countdown texts of the time system.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "common/TimeSystem.h"
#include "engine/base/Clock.h"

namespace {

// The time zone and the wall clock are settings of the whole process. Each test starts in UTC, may
// change both, and TearDown restores the zone and removes the clock override.
class Time : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // The text is copied because setenv may invalidate the pointer from getenv. hadTz_ keeps
        // an unset TZ apart from an empty one, which TearDown has to restore differently.
        oldTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setenv("TZ", "UTC", 1);
        // The C library picks up a changed TZ for certain only after tzset, so each change of the
        // variable is followed by it.
        tzset();
    }
    void TearDown() override {
        engine::WallClock::setOverride(nullptr);
        if (hadTz_)
            setenv("TZ", oldTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Sets the wall clock to noon UTC of a calendar date.
    static void at(int y, int m, int d) {
        // A tm counts years from 1900 and months from 0. timegm reads it as UTC whatever TZ says,
        // so a date given here is the same instant in every zone.
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = m - 1;
        t.tm_mday = d;
        t.tm_hour = 12;
        double secs = static_cast<double>(timegm(&t));
        // secs is captured by value, since the clock function is called long after this method has
        // returned.
        engine::WallClock::setOverride([secs] { return secs; });
    }
    std::string oldTz_;
    bool hadTz_ = false;
};

TEST_F(Time, DayNumbersTable) {
    struct Case {
        int year, months, day, number;
    };
    // Years count from 1900 and months from 0, and the number is the days since 1 January of year
    // 1. 29 February 2024 is 738885 + 31 + 28 = 738944. A negative year counts as 0 and a month
    // above 11 as 11, so month 15 gives 1 December, 335 days into the leap year. 1900 is no leap
    // year: its 1 March is day 59.
    const std::vector<Case> cases = {
        {70, 0, 1, 719162},  {123, 11, 31, 738884},  {124, 0, 1, 738885}, {124, 1, 29, 738944},
        {124, 2, 1, 738945}, {0, 0, 1, 693595},      {-5, 0, 1, 693595},  {124, 15, 1, 738885 + 335},
        {100, 2, 1, 730179}, {0, 2, 1, 693595 + 59},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.months) + "/" + std::to_string(c.day));
        EXPECT_EQ(TimeSystem::getDays(c.year, c.months, c.day), c.number);
    }
    EXPECT_EQ(TimeSystem::getDays(124, 15, 1), TimeSystem::getDays(124, 11, 1));
}

TEST_F(Time, TodayFollowsTheClockAcrossMonthAndYearEnds) {
    auto* ts = TimeSystem::getInstance();
    EXPECT_EQ(ts, TimeSystem::getInstance());
    // A leap day, a year end and a February of 28 days: each pair must differ by exactly one. The
    // check after the loop ties the clock's day to the table's number for 1 March 2024.
    const std::vector<std::pair<std::array<int, 3>, std::array<int, 3>>> neighbours = {
        {{2024, 2, 29}, {2024, 3, 1}}, {{2025, 12, 31}, {2026, 1, 1}}, {{2023, 2, 28}, {2023, 3, 1}}};
    for (const auto& [a, b] : neighbours) {
        at(a[0], a[1], a[2]);
        int first = ts->getDays();
        at(b[0], b[1], b[2]);
        EXPECT_EQ(ts->getDays(), first + 1) << a[0] << "-" << a[1] << "-" << a[2];
    }
    at(2024, 3, 1);
    EXPECT_EQ(ts->getDays(), 738945);
}

TEST_F(Time, PerDayKeyPrefixes) {
    auto* ts = TimeSystem::getInstance();
    struct Case {
        int y, m, d;
        const char* prefix;
    };
    // The prefix uses the raw tm fields without padding, so March is 2M and January 0M. Counting
    // months from 1 would change the name of every per-day key.
    const std::vector<Case> cases = {
        {2024, 3, 5, "124Y_2M_5D_"}, {2023, 12, 31, "123Y_11M_31D_"}, {1999, 1, 1, "99Y_0M_1D_"}};
    for (const auto& c : cases) {
        at(c.y, c.m, c.d);
        std::tm today = ts->getCurrentDate();
        EXPECT_EQ(TimeSystem::dayKeyPrefix(today), c.prefix);
        EXPECT_EQ(ts->getTodayKey("TodayCanSignIn"), std::string(c.prefix) + "TodayCanSignIn");
    }
    // The date is a copy: later conversions do not change it.
    at(2024, 3, 5);
    std::tm kept = ts->getCurrentDate();
    at(2020, 1, 1);
    ts->getCurrentDate();
    std::time_t other = 0;
    // localtime fills one static buffer and returns a pointer to it. Had getCurrentDate passed
    // that pointer on, kept would now show 1970.
    std::localtime(&other);
    EXPECT_EQ(kept.tm_year, 124);
    EXPECT_EQ(kept.tm_mday, 5);
}

TEST_F(Time, TheDateIsTheLocalCalendarDate) {
    // Noon UTC of 31 December 2023 is already 1 January 2024 at UTC+14 and still 31 December at UTC-11.
    auto* ts = TimeSystem::getInstance();
    struct Case {
        const char* tz;
        const char* prefix;
        int day;
    };
    // POSIX zone strings have the sign reversed, so GDT-14 is fourteen hours ahead of UTC. Noon
    // plus 14 hours is 02:00 of the next day; noon minus 11 is 01:00 of the same day.
    const std::vector<Case> cases = {
        {"UTC", "123Y_11M_31D_", 738884}, {"GDT-14", "124Y_0M_1D_", 738885}, {"GDT+11", "123Y_11M_31D_", 738884}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz, 1);
        tzset();
        at(2023, 12, 31);
        EXPECT_EQ(TimeSystem::dayKeyPrefix(ts->getCurrentDate()), c.prefix);
        EXPECT_EQ(ts->getDays(), c.day);
    }
    // And 23:30 UTC on 29 February 2024 is 1 March in UTC+14: the next day number.
    setenv("TZ", "GDT-14", 1);
    tzset();
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 1;
    t.tm_mday = 29;
    t.tm_hour = 23;
    t.tm_min = 30;
    const double secs = static_cast<double>(timegm(&t));
    // 23:30 plus 14 hours is 13:30 on 1 March, and both the day number and the key must follow
    // that local date.
    engine::WallClock::setOverride([secs] { return secs; });
    EXPECT_EQ(ts->getDays(), 738945);
    EXPECT_EQ(ts->getTodayKey("everyDay"), "124Y_2M_1D_everyDay");
}

TEST_F(Time, FormatsAndMonthLengths) {
    struct Case {
        int secs;
        bool withHours, emptyWhenZero, noColons;
        const char* text;
    };
    // 3725 seconds are 1 h 2 min 5 s. Without hours the text still has two fields: hours and
    // minutes from one hour up ("01:02"), minutes and seconds below it (125 gives "02:05").
    // Negative time counts as zero, also for emptyWhenZero, and hours may grow past two digits:
    // 360000 / 3600 = 100.
    const std::vector<Case> cases = {
        {3725, true, false, false, "01:02:05"},
        {3725, false, false, false, "01:02"},
        {125, false, false, false, "02:05"},
        {125, true, false, true, "000205"},
        {0, true, true, false, ""},
        {0, false, false, false, "00:00"},
        {-5, true, false, false, "00:00:00"},
        {360000, true, false, false, "100:00:00"},
        {-5, false, true, false, ""},
        {3725, false, false, true, "0102"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secs);
        EXPECT_EQ(TimeSystem::formatTime(c.secs, c.withHours, c.emptyWhenZero, c.noColons), c.text);
    }
    // The year counts from 1900 and the month from 0: 100 is 2000, a leap year, 0 is 1900, which
    // is not, and month 3 is April. A month outside 0 to 11 gives -1.
    EXPECT_EQ(TimeSystem::DaysInMonth(100, 1), 29);
    EXPECT_EQ(TimeSystem::DaysInMonth(0, 1), 28);
    EXPECT_EQ(TimeSystem::DaysInMonth(124, 12), -1);
    EXPECT_EQ(TimeSystem::DaysInMonth(124, -1), -1);
    EXPECT_EQ(TimeSystem::DaysInMonth(124, 3), 30);
    // 259205 seconds hold three whole days, and the remaining 5 seconds are dropped. With false
    // the same time gives an empty text.
    EXPECT_EQ(TimeSystem::toTime(3 * 86400 + 5, true), "3DAY");
    EXPECT_EQ(TimeSystem::toTime(3 * 86400 + 5, false), "");
    // Both dates are zeroed first, so they differ in the year alone and the order of the years
    // decides the two answers.
    std::tm a{}, b{};
    a.tm_year = 124;
    b.tm_year = 125;
    EXPECT_TRUE(TimeSystem::isTimeToReFresh(&a, &b, 0));
    EXPECT_FALSE(TimeSystem::isTimeToReFresh(&b, &a, 0));
}

}  // namespace
