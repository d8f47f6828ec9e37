/*
 * A test derives from the fixture, whose set-up points process-wide singletons at a temporary
 * folder and registers the SDK double and the service object, through which the code under test is
 * answered. The service object keeps no answers of its own: it reads the fixture's fields at each
 * call, so a test changes the day, clock, level or mails by assigning a field. Table checks open
 * the database file on their own connection instead of going through the game's storage class. The
 * registrations are raw addresses of fixture members, so tear-down has to withdraw them before the
 * fixture is destroyed.
 */
#pragma once
// Shared set-up of the behaviour-store, analytics, classification and game-server tests: a temporary
// writable folder (so "kelGame.db" and the settings file are fresh), a platform SDK double that
// records what it is asked, and fixed answers for the calendar, the level catalogue and the mail list.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/analytics/AnalyticsPlatform.h"
#include "data/analytics/AnalyticsServices.h"
#include "data/analytics/DcUtil.h"
#include "data/player/PlayerServices.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "qelCore/storage/SQLite.h"
#include "support/TempDir.h"

namespace gdtest {

using Rows = std::map<std::pair<std::string, std::string>, std::string>;  // (key0, key1) -> value

// Reads a table of the database file with the SQLite library itself.
inline Rows readTable(const std::string& dbPath, const std::string& table) {
    Rows rows;
    sqlite3* db = nullptr;
    // Read-only mode never creates the file, so a database that was not written is reported as a
    // failure instead of passing for an empty one.
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed here too; closing
        // null does nothing.
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << dbPath;
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    // A table name cannot be a bound parameter, so it is joined into the SQL as it stands: pass a
    // plain identifier.
    const std::string sql = "SELECT key0, key1, value FROM " + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        // The length comes from SQLite, so zero bytes inside a value survive. A NULL or empty
        // column gives a null pointer, which is replaced by "" with length 0.
        auto col = [st](int i) {
            const void* p = sqlite3_column_blob(st, i);
            return std::string(static_cast<const char*>(p ? p : ""), static_cast<size_t>(sqlite3_column_bytes(st, i)));
        };
        while (sqlite3_step(st) == SQLITE_ROW) rows[{col(0), col(1)}] = col(2);
    } else {
        ADD_FAILURE() << "no table " << table;
    }
    // The statement must go before the connection, or sqlite3_close refuses with SQLITE_BUSY.
    // After a failed prepare it is null, which finalize accepts.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}


// The platform SDK double: configuration values by number, tracked events, remote values. A method can
// be made "missing".
class FakeAnalyticsPlatform : public qel::AnalyticsPlatform {
public:
    std::map<int, std::string> config;  // absent number: the call returns no string
    bool configMissing = false;
    bool trackMissing = false;
    bool remoteMissing = false;
    std::vector<std::string> tracked;  // "name|params"
    std::vector<int> configAsked;
    std::vector<std::string> remoteAsked;
    std::map<std::string, bool> bools;
    std::map<std::string, int> ints;
    std::map<std::string, double> doubles;
    std::map<std::string, std::string> strings;

    ConfigResult getConfig(int key, std::string& out) override {
        // Recorded before the checks, so calls that end in Missing or NoText are listed too; out
        // is written only for Text.
        configAsked.push_back(key);
        if (configMissing) return ConfigResult::Missing;
        auto it = config.find(key);
        if (it == config.end()) return ConfigResult::NoText;
        out = it->second;
        return ConfigResult::Text;
    }
    bool trackEvent(const std::string& name, const std::string& params) override {
        // Unlike the getters, a missing method leaves no record here: tracked holds accepted
        // events only.
        if (trackMissing) return false;
        tracked.push_back(name + "|" + params);
        return true;
    }
    std::optional<bool> getRemoteConfigBoolean(const std::string& key) override {
        remoteAsked.push_back(key);
        if (remoteMissing) return std::nullopt;
        // The count test keeps operator[] from inserting an entry into the test's map. An unset
        // key answers false; only remoteMissing gives nullopt.
        return bools.count(key) ? bools[key] : false;
    }
    std::optional<int> getRemoteConfigInt(const std::string& key) override {
        remoteAsked.push_back(key);
        if (remoteMissing) return std::nullopt;
        return ints.count(key) ? ints[key] : 0;
    }
    std::optional<double> getRemoteConfigDouble(const std::string& key) override {
        remoteAsked.push_back(key);
        if (remoteMissing) return std::nullopt;
        return doubles.count(key) ? doubles[key] : 0.0;
    }
    std::optional<std::string> getRemoteConfigString(const std::string& key) override {
        remoteAsked.push_back(key);
        if (remoteMissing) return std::nullopt;
        return strings.count(key) ? strings[key] : std::string();
    }
    // The tracked event names, without their parameter text.
    std::vector<std::string> trackedNames() const {
        std::vector<std::string> out;
        // Cuts at the first bar, so "a|b|c" gives "a"; an event name must not contain a bar
        // itself.
        for (const auto& t : tracked) out.push_back(t.substr(0, t.find('|')));
        return out;
    }
};

// The neighbours of the analytics as a test sets them: the fixture's day, time, level and mails.
class AnalyticsFixture;
// The method bodies stand below the fixture because they use its fields, and it is only declared
// at this point.
struct FixtureServices : qel::AnalyticsServices, qel::BehaviorMailbox {
    explicit FixtureServices(AnalyticsFixture& f) : f(f) {}
    int highestUnlockedLevel() override;
    int todayDayNumber() override;
    std::tm localNow() override;
    qel::BehaviorMailList getMails() override;
    void setMails(const qel::BehaviorMailList& m) override;
    AnalyticsFixture& f;
};

class AnalyticsFixture : public ::testing::Test {
    friend struct FixtureServices;

protected:
    void SetUp() override {
        engine::MainThreadQueue::getInstance().clear();
        engine::MainThreadQueue::getInstance().setMainThread(std::this_thread::get_id());
        engine::HttpClient::destroyInstance();
        engine::FileUtils::getInstance().setWritablePath(tmp.path());
        fw::SQLInstance::getInstance().release();
        engine::UserDefault::getInstance().setFilePath(tmp.file("settings.txt"));
        qel::setAnalyticsPlatform(&sdk);
        qel::AnalyticsServices::install(&services);
        qel::AnalyticsServices::installMailbox(&services);
        // tm_year counts from 1900 and tm_mon from 0, so this is 26 December 2026, 09:00. The
        // weekday and day of the year stay 0, as nothing normalises the value.
        now = std::tm{};
        now.tm_year = 126;
        now.tm_mon = 11;
        now.tm_mday = 26;
        now.tm_hour = 9;
        DcUtil::reset();
    }
    void TearDown() override {
        qel::UserBehaviorAnalyze::getInstance().releaseBehaviorData();
        PlayerServices::reset();
        engine::HttpClient::destroyInstance();
        engine::MainThreadQueue::getInstance().clear();
        engine::AutoreleasePool::current().clear();
        // Comes after the behaviour data is released, so the double is still registered during
        // that release.
        qel::setAnalyticsPlatform(nullptr);
        qel::AnalyticsServices::reset();
        DcUtil::reset();
        fw::SQLInstance::getInstance().release();
        engine::UserDefault::getInstance().setFilePath(tmp.file("unused.txt"));
    }

    // Runs the main-thread queue until pred holds or about five seconds passed.
    template <class Pred>
    bool pumpUntil(Pred pred, int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The predicate is tested before the deadline, so one that already holds returns true
        // without draining, even with a timeout of 0.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine::MainThreadQueue::getInstance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Declared first and so destroyed last: the folder outlives the other members.
    TempDir tmp;
    FakeAnalyticsPlatform sdk;
    // Independent of now: a test that moves to another day sets both if the code reads both.
    int today = 739000;
    std::tm now{};
    int highestLevel = 1;
    qel::BehaviorMailList mails;
    int mailsReplaced = 0;
    FixtureServices services{*this};
};

inline int FixtureServices::highestUnlockedLevel() { return f.highestLevel; }
inline int FixtureServices::todayDayNumber() { return f.today; }
inline std::tm FixtureServices::localNow() { return f.now; }
inline qel::BehaviorMailList FixtureServices::getMails() { return f.mails; }
inline void FixtureServices::setMails(const qel::BehaviorMailList& m) {
    f.mails = m;
    // Counts every call, even one with an equal list, so a test can tell a rewrite from no write.
    ++f.mailsReplaced;
}

}  // namespace gdtest
