// Two-key storage on the real SQLite library: what reaches the file, when, and what survives failures.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/storage/KVStorage2D.h"
#include "qelCore/storage/SQLite.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

using fw::KVStorage2D;

// Opens the save file with the sqlite3 library itself, independent of the code under test.
class RawDb {
public:
    explicit RawDb(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~RawDb() { sqlite3_close(db_); }
    // Rows of (key0 text, key1 text, value bytes) in key order.
    std::vector<std::vector<std::string>> rows(const std::string& table) const {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* st = nullptr;
        std::string sql = "SELECT key0, key1, value, typeof(key0) FROM " + table + " ORDER BY key0, key1";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> r;
            for (int i = 0; i < 4; ++i) {
                const char* p = static_cast<const char*>(sqlite3_column_blob(st, i));
                r.emplace_back(p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, i)))
                                 : std::string());
            }
            out.push_back(r);
        }
        sqlite3_finalize(st);
        return out;
    }
    bool exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    bool tableExists(const std::string& t) const {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1", -1, &st,
                           nullptr);
        sqlite3_bind_text(st, 1, t.c_str(), -1, SQLITE_TRANSIENT);
        bool found = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        return found;
    }

private:
    sqlite3* db_ = nullptr;
};

// Records every statement text the connection runs.
struct StatementLog {
    std::vector<std::string> sql;
    void attach(sqlite3* db) {
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void* stmt, void*) -> int {
                char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
                static_cast<StatementLog*>(ctx)->sql.push_back(expanded ? expanded : "");
                sqlite3_free(expanded);
                return 0;
            },
            this);
    }
    static void detach(sqlite3* db) { sqlite3_trace_v2(db, 0, nullptr, nullptr); }
};

class Storage : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance().reset();
        engine::FileUtils::getInstance().setWritablePath(tmp.path());
        fw::SQLInstance::getInstance().release();
        engine::setLogSink([this](engine::LogLevel l, const std::string& line) {
            if (l == engine::LogLevel::Error) errors.push_back(line);
        });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        KVStorage2D::setWriteBehind(false);
        fw::SQLInstance::getInstance().release();
        engine::FileUtils::getInstance().reset();
    }
    std::string dbPath() const { return tmp.file("kelGame.db"); }
    // Closes the process connection so the next table opens the file afresh.
    void reopen() { fw::SQLInstance::getInstance().release(); }

    gdtest::TempDir tmp;
    std::vector<std::string> errors;
};

static_assert(!std::is_copy_constructible_v<KVStorage2D>, "a table must not be copied");
static_assert(std::is_move_constructible_v<KVStorage2D>, "a table can be moved");

TEST_F(Storage, ValuesAreTextAndReachTheFileOnlyOnSave) {
    KVStorage2D t("EveryDayBehavior");
    ASSERT_TRUE(t.isOpen());
    t.set(1, 2, 5);
    std::string s;
    ASSERT_TRUE(t.get(1, 2, s));
    EXPECT_EQ(s, "5");
    RawDb raw(dbPath());
    EXPECT_TRUE(raw.rows("EveryDayBehavior").empty());

    struct TextCase {
        uint32_t k1;
        std::function<void(KVStorage2D&)> write;
        std::string text;
    };
    const std::vector<TextCase> cases = {
        {10, [](KVStorage2D& k) { k.set(3, 10, true); }, "1"},
        {11, [](KVStorage2D& k) { k.set(3, 11, false); }, "0"},
        {12, [](KVStorage2D& k) { k.set(3, 12, -42); }, "-42"},
        {13, [](KVStorage2D& k) { k.set(3, 13, 4000000000u); }, "4000000000"},
        {14, [](KVStorage2D& k) { k.set(3, 14, 0.1f); }, "0.1"},
        {15, [](KVStorage2D& k) { k.set(3, 15, 1234567.0f); }, "1234567"},
        {16, [](KVStorage2D& k) { k.set(3, 16, 16777215.0f); }, "16777215"},
        {17, [](KVStorage2D& k) { k.set(3, 17, "plain"); }, "plain"},
        {18, [](KVStorage2D& k) { k.set(3, 18, std::string("a\0b", 3)); }, std::string("a\0b", 3)},
    };
    for (const auto& c : cases) c.write(t);
    ASSERT_TRUE(t.save());
    EXPECT_EQ(t.pendingCount(), 0u);
    auto rows = raw.rows("EveryDayBehavior");
    ASSERT_EQ(rows.size(), 1u + cases.size());
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "2", "5", "blob"}));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(rows[i + 1][0], "3");
        EXPECT_EQ(rows[i + 1][1], std::to_string(cases[i].k1));
        EXPECT_EQ(rows[i + 1][2], cases[i].text);
    }

    // Typed reads, and reads of texts written by older versions or by hand.
    raw.exec(
        "INSERT INTO EveryDayBehavior VALUES(CAST('9' AS BLOB), CAST('1' AS BLOB), CAST('1.23457e+06' AS "
        "BLOB))");
    raw.exec("INSERT INTO EveryDayBehavior VALUES(CAST('9' AS BLOB), CAST('2' AS BLOB), CAST('2' AS BLOB))");
    raw.exec("INSERT INTO EveryDayBehavior VALUES(CAST('9' AS BLOB), CAST('3' AS BLOB), CAST('x1' AS BLOB))");
    reopen();
    KVStorage2D again("EveryDayBehavior");
    float f = 0;
    ASSERT_TRUE(again.get(9, 1, f));
    EXPECT_EQ(f, 1234570.0f);
    ASSERT_TRUE(again.get(3, 14, f));
    EXPECT_EQ(f, 0.1f);
    ASSERT_TRUE(again.get(3, 15, f));
    EXPECT_EQ(f, 1234567.0f);
    bool b = true;
    ASSERT_TRUE(again.get(9, 2, b));
    EXPECT_FALSE(b);  // only the integer 1 is true
    ASSERT_TRUE(again.get(3, 10, b));
    EXPECT_TRUE(b);
    int i = 7;
    ASSERT_TRUE(again.get(9, 3, i));
    EXPECT_EQ(i, 0);  // not a number
    unsigned u = 0;
    ASSERT_TRUE(again.get(3, 13, u));
    EXPECT_EQ(u, 4000000000u);
    ASSERT_TRUE(again.get(3, 18, s));
    EXPECT_EQ(s, std::string("a\0b", 3));
    i = 99;
    EXPECT_FALSE(again.get(77, 1, i));
    EXPECT_EQ(i, 99);  // untouched: the caller's default stands
}

TEST_F(Storage, FloatsKeepFullPrecision) {
    const std::vector<float> values = {3.14159274f,   1e-7f,         123456.789f,
                                       -0.333333343f, 3.4028235e38f, 16777217.0f};
    {
        KVStorage2D t("Floats");
        for (size_t i = 0; i < values.size(); ++i) t.set(1, static_cast<uint32_t>(i), values[i]);
    }
    reopen();
    KVStorage2D t("Floats");
    for (size_t i = 0; i < values.size(); ++i) {
        float f = 0;
        ASSERT_TRUE(t.get(1, static_cast<uint32_t>(i), f));
        EXPECT_EQ(f, values[i]) << i;
        std::string text;
        t.get(1, static_cast<uint32_t>(i), text);
        EXPECT_LE(text.size(), 15u) << text;
    }
}

TEST_F(Storage, PendingWritesRunInKeyOrderInOneTransaction) {
    KVStorage2D t("Ordered");
    StatementLog log;
    log.attach(t.isOpen() ? fw::SQLInstance::getInstance().getDB()->handle() : nullptr);

    EXPECT_FALSE(t.remove(9, 9));
    EXPECT_TRUE(t.removeAll());  // empty table: nothing queued
    EXPECT_EQ(t.pendingCount(), 0u);
    EXPECT_TRUE(t.save());
    EXPECT_TRUE(log.sql.empty()) << "a save with nothing pending runs no statement";

    t.set(2, 1, "c");
    t.set(1, 5, "b");
    t.set(1, 2, "a");
    ASSERT_TRUE(t.save());
    ASSERT_EQ(log.sql.size(), 5u);  // blobs show as hex: x'31' is the key text "1"

    EXPECT_EQ(log.sql[0], "BEGIN;");
    EXPECT_NE(log.sql[1].find("VALUES(x'31', x'32', x'61')"), std::string::npos) << log.sql[1];
    EXPECT_NE(log.sql[2].find("VALUES(x'31', x'35', x'62')"), std::string::npos) << log.sql[2];
    EXPECT_NE(log.sql[3].find("VALUES(x'32', x'31', x'63')"), std::string::npos) << log.sql[3];
    EXPECT_EQ(log.sql[4], "COMMIT;");

    log.sql.clear();
    t.set(7, 7, "x");
    EXPECT_TRUE(t.remove(7, 7));
    EXPECT_EQ(t.pendingCount(), 1u);
    ASSERT_TRUE(t.save());
    ASSERT_EQ(log.sql.size(), 3u);
    EXPECT_EQ(log.sql[1].rfind("Delete From Ordered where key0 = x'37' and key1 = x'37';", 0), 0u)
        << log.sql[1];

    // A set after a remove writes the value.
    EXPECT_TRUE(t.remove(1, 2));
    t.set(1, 2, "again");
    ASSERT_TRUE(t.save());
    StatementLog::detach(fw::SQLInstance::getInstance().getDB()->handle());
    RawDb raw(dbPath());
    auto rows = raw.rows("Ordered");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][2], "again");
}

TEST_F(Storage, RemovalsResetImportAndRanges) {
    {
        KVStorage2D t("Mail");
        t.set(1, 1, "a");
        t.set(1, 2, "b");
        t.set(2, 1, "c");
        t.set(4294967295u, 4294967295u, "max");
        ASSERT_TRUE(t.save());

        EXPECT_TRUE(t.remove(1));
        EXPECT_FALSE(t.remove(1));
        EXPECT_FALSE(t.has(1));
        EXPECT_TRUE(t.remove(2, 1));
        EXPECT_TRUE(t.has(2));  // an emptied first key stays as an empty row
        EXPECT_EQ(t.begin(2), t.end(2));
        EXPECT_EQ(t.begin(12345), t.end(12345));
        EXPECT_EQ(t.pendingCount(), 3u);
    }  // the destructor saves
    RawDb raw(dbPath());
    auto rows = raw.rows("Mail");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "4294967295");  // ten decimal digits
    EXPECT_EQ(rows[0][1], "4294967295");

    reopen();
    std::string s;
    {
        KVStorage2D t("Mail");
        ASSERT_TRUE(t.get(4294967295u, 4294967295u, s));
        EXPECT_EQ(s, "max");

        // An import over a pending change of the same pair wins: written at once, nothing left to save over it.
        t.set(5, 1, "pending");
        EXPECT_TRUE(t.import(5, 1, "imported"));
        EXPECT_EQ(t.pendingCount(), 0u);
        ASSERT_TRUE(t.get(5, 1, s));
        EXPECT_EQ(s, "imported");
        rows = raw.rows("Mail");
        ASSERT_EQ(rows.size(), 2u);  // written at once
        EXPECT_EQ(rows[1][2], "imported");

        // An import that cannot be written now (a transaction is open) waits for the next save.
        auto db = fw::SQLInstance::getInstance().getDB();
        ASSERT_TRUE(db->transactionStart());
        EXPECT_FALSE(t.import(7, 1, "later"));
        EXPECT_TRUE(db->transactionRollback());
        EXPECT_EQ(t.pendingCount(), 1u);
    }  // the destructor saves the waiting import and nothing else
    rows = raw.rows("Mail");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][2], "imported");
    EXPECT_EQ(rows[2][2], "later");

    reopen();
    KVStorage2D t("Mail");
    ASSERT_TRUE(t.get(5, 1, s));
    EXPECT_EQ(s, "imported");

    t.set(6, 1, "x");
    t.set(6, 3, "z");
    t.set(6, 2, "y");
    std::vector<std::pair<uint32_t, std::string>> seen(t.begin(6), t.end(6));
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, std::string>>{{1, "x"}, {2, "y"}, {3, "z"}}));

    ASSERT_TRUE(t.reset());
    EXPECT_TRUE(raw.rows("Mail").empty());  // at once, not at the next save
    EXPECT_EQ(t.pendingCount(), 0u);
    EXPECT_TRUE(t.rows().empty());
}

TEST_F(Storage, AFailedSaveRollsBackAndKeepsEverything) {
    {
        KVStorage2D t("Behavior");
        t.set(1, 1, "old");
        ASSERT_TRUE(t.save());
    }
    RawDb raw(dbPath());
    // The file refuses one row of the next batch, after earlier rows of the same batch were written.
    ASSERT_TRUE(
        raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON Behavior WHEN CAST(NEW.key0 AS TEXT) = '5' "
                 "BEGIN SELECT RAISE(ABORT, 'disk refuses'); END;"));
    reopen();
    KVStorage2D t("Behavior");
    t.set(1, 1, "new");
    t.set(2, 1, "two");
    t.set(5, 1, "five");
    t.set(9, 1, "nine");
    EXPECT_FALSE(t.save());
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(t.pendingCount(), 4u);
    EXPECT_FALSE(fw::SQLInstance::getInstance().getDB()->inTransaction());
    auto rows = raw.rows("Behavior");
    ASSERT_EQ(rows.size(), 1u) << "nothing of the failed batch reached the file";
    EXPECT_EQ(rows[0][2], "old");
    std::string s;
    ASSERT_TRUE(t.get(1, 1, s));
    EXPECT_EQ(s, "new");  // memory keeps the player's progress

    ASSERT_TRUE(raw.exec("DROP TRIGGER refuse;"));
    ASSERT_TRUE(t.save());
    EXPECT_EQ(t.pendingCount(), 0u);
    rows = raw.rows("Behavior");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][2], "new");
    EXPECT_EQ(rows[2][2], "five");

    // And a reopened table sees the whole batch.
    reopen();
    KVStorage2D after("Behavior");
    ASSERT_TRUE(after.get(9, 1, s));
    EXPECT_EQ(s, "nine");

    // A reset the file refuses changes nothing, in memory either.
    ASSERT_TRUE(
        raw.exec("CREATE TRIGGER keep BEFORE DELETE ON Behavior BEGIN SELECT RAISE(ABORT, 'no'); END;"));
    after.set(3, 3, "pending");
    EXPECT_FALSE(after.reset());
    EXPECT_TRUE(after.has(9, 1));
    EXPECT_EQ(after.pendingCount(), 1u);
    EXPECT_EQ(raw.rows("Behavior").size(), 4u);
}

TEST_F(Storage, AnUnreadableDatabaseIsReportedAndLeftAlone) {
    {
        std::ofstream garbage(dbPath(), std::ios::binary);
        garbage << std::string(4096, 'Z');
    }
    KVStorage2D t("UserMailBox");
    EXPECT_FALSE(t.isOpen());
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("kelGame.db"), std::string::npos) << errors.front();
    t.set(1, 1, "progress");
    std::string s;
    EXPECT_TRUE(t.get(1, 1, s));  // works in memory
    EXPECT_FALSE(t.save());       // but says it could not save
    EXPECT_EQ(t.pendingCount(), 1u);
    std::ifstream in(dbPath(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, std::string(4096, 'Z'));  // the file is not touched

    EXPECT_FALSE(t.reset());  // memory only: the file could not be cleared
    EXPECT_EQ(t.pendingCount(), 0u);

    // No writable path at all is reported the same way.
    errors.clear();
    reopen();
    engine::FileUtils::getInstance().reset();
    KVStorage2D none("Other");
    EXPECT_FALSE(none.isOpen());
    EXPECT_FALSE(errors.empty());
}

TEST_F(Storage, TableNamesMustBeIdentifiers) {
    const std::vector<std::string> bad = {"",
                                          "1abc",
                                          "a b",
                                          "t; DROP TABLE x",
                                          "x'--",
                                          "sqlite_master",
                                          "Order",
                                          "select",
                                          std::string(65, 'a'),
                                          "na\xC3\xAFve"};
    KVStorage2D good("Good_1");
    EXPECT_TRUE(good.isOpen());
    for (const auto& name : bad) {
        SCOPED_TRACE(name);
        errors.clear();
        KVStorage2D t(name);
        EXPECT_FALSE(t.isOpen());
        EXPECT_FALSE(errors.empty());
        t.set(1, 1, "v");
        EXPECT_FALSE(t.save());
    }
    RawDb raw(dbPath());
    EXPECT_TRUE(raw.tableExists("Good_1"));
    EXPECT_TRUE(raw.tableExists("Good_1"));
    EXPECT_FALSE(fw::SQLInstance::getInstance().getDB()->tableExist("x"));
    EXPECT_TRUE(fw::SQLInstance::getInstance().getDB()->tableExist("Good_1"));
    EXPECT_FALSE(fw::SQLInstance::getInstance().getDB()->tableExist("Good_1' OR '1'='1"));
}

TEST_F(Storage, MovingHandsOverThePendingWrites) {
    KVStorage2D a("Moved");
    a.set(1, 1, "v");
    KVStorage2D b(std::move(a));
    EXPECT_EQ(a.pendingCount(), 0u);  // NOLINT: moved-from is empty by contract
    EXPECT_EQ(b.pendingCount(), 1u);
    KVStorage2D c("Other");
    c.set(2, 2, "w");
    c = std::move(b);  // saves c's own writes first
    ASSERT_TRUE(c.save());
    RawDb raw(dbPath());
    EXPECT_EQ(raw.rows("Moved").size(), 1u);
    EXPECT_EQ(raw.rows("Other").size(), 1u);
}

}  // namespace

namespace {

TEST_F(Storage, ConnectionAndStatementWrappers) {
    auto db = std::make_shared<fw::SQLite>();
    EXPECT_FALSE(db->open(tmp.file("no/such/dir/x.db").c_str()));
    EXPECT_NE(db->lastResult(), 0);
    ASSERT_TRUE(db->open(tmp.file("w.db").c_str()));
    ASSERT_TRUE(db->execute("CREATE TABLE t(a, b);"));
    fw::SQLiteQuery ins(db, "INSERT INTO t VALUES(?1, ?2);");
    ASSERT_TRUE(ins.ok());
    for (int i = 0; i < 3; ++i) {
        ins.bindInt64(1, i);
        ins.bindText(2, "v" + std::to_string(i));
        EXPECT_TRUE(db->execute(ins));  // the same statement runs again after a reset
    }
    std::vector<std::string> cells;
    ASSERT_TRUE(db->execute("SELECT a, b FROM t ORDER BY a;",
                            [&](int count, int index, const char* text, unsigned long n) {
                                EXPECT_EQ(count, 2);
                                cells.push_back(std::to_string(index) + ":" + std::string(text, n));
                            }));
    EXPECT_EQ(cells, (std::vector<std::string>{"0:0", "1:v0", "0:1", "1:v1", "0:2", "1:v2"}));
    EXPECT_EQ(db->lastResult(), 0);
    EXPECT_FALSE(db->execute("SELEC nonsense;"));
    EXPECT_NE(db->lastResult(), 0);
    EXPECT_TRUE(db->transactionStart());
    EXPECT_TRUE(db->inTransaction());
    EXPECT_TRUE(db->transactionRollback());
    EXPECT_FALSE(db->inTransaction());
    fw::SQLiteQuery bad;
    EXPECT_FALSE(bad.init(db, "INSERT INTO missing VALUES(1);"));
    EXPECT_FALSE(bad.ok());
}

// The connection runs with a journal that keeps the old pages and a full sync at every commit, and a
// table refuses a connection that was set to anything less (it stays in memory and says it cannot save).
TEST_F(Storage, TheSaveDatabaseKeepsAJournalAndSyncsEveryCommit) {
    KVStorage2D t("Behavior");
    ASSERT_TRUE(t.isOpen());
    auto pragma = [](sqlite3* db, const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::string v;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return v;
    };
    sqlite3* h = fw::SQLInstance::getInstance().getDB()->handle();
    EXPECT_EQ(pragma(h, "PRAGMA journal_mode;"), "delete");
    EXPECT_EQ(pragma(h, "PRAGMA synchronous;"), "2");  // FULL

    for (const char* unsafe : {"PRAGMA journal_mode=OFF;", "PRAGMA journal_mode=MEMORY;", "PRAGMA synchronous=OFF;",
                               "PRAGMA synchronous=NORMAL;"}) {
        SCOPED_TRACE(unsafe);
        auto db = std::make_shared<fw::SQLite>();
        ASSERT_TRUE(db->open(tmp.file("other.db").c_str()));
        EXPECT_TRUE(db->isCrashSafe());
        ASSERT_TRUE(db->execute(unsafe));
        EXPECT_FALSE(db->isCrashSafe());
        errors.clear();
        KVStorage2D u(db, "Behavior");
        EXPECT_FALSE(u.isOpen());
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find("not crash-safe"), std::string::npos) << errors.front();
        u.set(1, 1, "x");
        EXPECT_FALSE(u.save());
    }
}

// A VFS over the system's that counts what a save does to its files (each write, sync, truncation and
// deletion is a step) and stops the process with SIGKILL before or after a chosen step; a write that is
// stopped before is cut in the middle first.
namespace killvfs {

sqlite3_vfs* real = nullptr;
int steps = 0;
int killAt = -1;  // -1: never
bool killAfter = false;

struct File {
    sqlite3_file base;
    sqlite3_file* real;  // the system's file, right behind this one
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// Runs one step (`run`), stopping the process before or after it when it is the chosen one.
int step(const std::function<int()>& run, const std::function<void()>& cut = {}) {
    const bool chosen = steps++ == killAt;
    if (chosen && !killAfter) {
        if (cut) cut();
        ::raise(SIGKILL);
    }
    const int rc = run();
    if (chosen) ::raise(SIGKILL);
    return rc;
}

int xClose(sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return realOf(f)->pMethods->xRead(realOf(f), p, n, at); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    return step([&] { return realOf(f)->pMethods->xWrite(realOf(f), p, n, at); },
                [&] { realOf(f)->pMethods->xWrite(realOf(f), p, n / 2, at); });
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return step([&] { return realOf(f)->pMethods->xTruncate(realOf(f), size); });
}
int xSync(sqlite3_file* f, int flags) {
    return step([&] { return realOf(f)->pMethods->xSync(realOf(f), flags); });
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int xLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int xUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }

// Version 1: no shared memory (the save runs without WAL) and no memory mapping, so every change goes
// through xWrite.
sqlite3_io_methods makeMethods() {
    sqlite3_io_methods m{};
    m.iVersion = 1;
    m.xClose = xClose;
    m.xRead = xRead;
    m.xWrite = xWrite;
    m.xTruncate = xTruncate;
    m.xSync = xSync;
    m.xFileSize = xFileSize;
    m.xLock = xLock;
    m.xUnlock = xUnlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = xFileControl;
    m.xSectorSize = xSectorSize;
    m.xDeviceCharacteristics = xDeviceCharacteristics;
    return m;
}
const sqlite3_io_methods kMethods = makeMethods();

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = real->xOpen(real, name, file->real, flags, outFlags);
    file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return step([&] { return real->xDelete(real, name, syncDir); });
}

sqlite3_vfs vfs;

// Makes the counting VFS the default one (for connections opened after this).
void install() {
    real = sqlite3_vfs_find(nullptr);
    vfs = *real;
    vfs.iVersion = 1;
    vfs.zName = "killvfs";
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    sqlite3_vfs_register(&vfs, 1);
}
void uninstall() {
    sqlite3_vfs_unregister(&vfs);
    sqlite3_vfs_register(real, 1);
}

}  // namespace killvfs

using RowMap = std::map<std::pair<std::string, std::string>, std::string>;

RowMap rowsOf(const RawDb& db, const std::string& table) {
    RowMap m;
    for (const auto& r : db.rows(table)) m[{r[0], r[1]}] = r[2];
    return m;
}

// A save of thousands of rows killed at many points inside it: reopened, the table holds the rows of the
// old save or of the new one, whole, never a mixture.
TEST_F(Storage, ASaveKilledAtAnyPointLeavesTheOldRowsOrTheNewNeverAMixture) {
    // Generation 1: 5000 rows. Generation 2 changes every one of them, deletes a hundred and adds 500.
    auto generation1 = [](KVStorage2D& t) {
        for (uint32_t k0 = 0; k0 < 50; ++k0)
            for (uint32_t k1 = 0; k1 < 100; ++k1)
                t.set(k0, k1, "first " + std::to_string(k0 * 100 + k1) + std::string(24, 'a'));
    };
    auto generation2 = [](KVStorage2D& t) {
        for (uint32_t k0 = 0; k0 < 55; ++k0)
            for (uint32_t k1 = 0; k1 < 100; ++k1)
                t.set(k0, k1, "second " + std::to_string(k0 * 100 + k1) + std::string(30, 'b'));
        t.remove(7);
    };
    const std::string base = tmp.file("base.db");
    {
        auto db = std::make_shared<fw::SQLite>();
        ASSERT_TRUE(db->open(base.c_str()));
        KVStorage2D t(db, "Behavior");
        generation1(t);
        ASSERT_TRUE(t.save());
    }
    engine::Bytes baseBytes;
    ASSERT_TRUE(engine::FileUtils::readRawFile(base, baseBytes));
    RowMap oldRows, newRows;
    {
        RawDb raw(base);
        oldRows = rowsOf(raw, "Behavior");
    }
    ASSERT_EQ(oldRows.size(), 5000u);

    // One save of generation 2 from a copy of generation 1: runs the save with the counting VFS and
    // stops before (or after) step killAt (never when -1). Returns the number of steps the save took.
    auto saveGeneration2 = [&](const std::string& path, int killAt, bool after) {
        auto db = std::make_shared<fw::SQLite>();
        if (!db->open(path.c_str())) return -1;
        KVStorage2D t(db, "Behavior");
        generation2(t);
        killvfs::steps = 0;
        killvfs::killAt = killAt;
        killvfs::killAfter = after;
        const bool saved = t.save();
        const int n = killvfs::steps;
        killvfs::killAt = -1;
        return saved ? n : -1;
    };
    killvfs::install();
    const std::string dry = tmp.file("dry.db");
    ASSERT_TRUE(engine::atomicWriteFile(dry, baseBytes.data(), baseBytes.size()));
    const int total = saveGeneration2(dry, -1, false);
    {
        RawDb raw(dry);
        newRows = rowsOf(raw, "Behavior");
    }
    killvfs::uninstall();
    ASSERT_GT(total, 20) << "the save did not go through the counting VFS";
    ASSERT_EQ(newRows.size(), 5400u);

    // Before every step near the start and the end of the save (the commit), before forty between, and
    // after the last few.
    std::set<std::pair<int, bool>> points;
    for (int i = 0; i < 8 && i < total; ++i) points.insert({i, false});
    for (int i = std::max(0, total - 8); i < total; ++i) points.insert({i, false});
    for (int i = std::max(0, total - 3); i < total; ++i) points.insert({i, true});
    for (int i = 0; i < 40; ++i) points.insert({i * total / 40, false});
    int sawOld = 0, sawNew = 0;
    for (const auto& [at, after] : points) {
        SCOPED_TRACE(std::string(after ? "killed after step " : "killed before step ") + std::to_string(at) + " of " +
                     std::to_string(total));
        const std::string path = tmp.file("kill" + std::to_string(at) + (after ? "a" : "b") + ".db");
        ASSERT_TRUE(engine::atomicWriteFile(path, baseBytes.data(), baseBytes.size()));
        const int status = gdtest::statusOfChild([&] {
            killvfs::install();
            saveGeneration2(path, at, after);  // exit 3: the chosen step never came
        });
        ASSERT_TRUE(gdtest::killedBySigkill(status)) << "the save was not stopped at its step";
        // Reopened read-write, as the game does: a journal left behind is rolled back.
        RawDb raw(path);
        const RowMap rows = rowsOf(raw, "Behavior");
        const bool isOld = rows == oldRows, isNew = rows == newRows;
        EXPECT_TRUE(isOld || isNew) << rows.size() << " rows, a mixture of both saves";
        sawOld += isOld;
        sawNew += isNew;
    }
    // The kills landed on both sides of the commit.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

}  // namespace

namespace {

// Tables saved together commit once: all of their writes reach the file in one transaction, and when one
// table's write is refused nothing of any of them does (each keeps its writes pending for the next try).
// Tables created together are all there after one commit.
TEST_F(Storage, TablesSavedTogetherCommitOnceAndAllOrNothing) {
    std::vector<std::unique_ptr<KVStorage2D>> tables;
    KVStorage2D::createTogether([&] {
        tables.clear();
        for (const char* name : {"Behavior", "EveryDay", "MailBox"}) tables.push_back(std::make_unique<KVStorage2D>(name));
    });
    RawDb raw(dbPath());
    for (const char* name : {"Behavior", "EveryDay", "MailBox"}) EXPECT_TRUE(raw.tableExists(name)) << name;
    StatementLog log;
    log.attach(fw::SQLInstance::getInstance().getDB()->handle());
    for (size_t i = 0; i < tables.size(); ++i) tables[i]->set(1, static_cast<uint32_t>(i), "first");
    ASSERT_TRUE(KVStorage2D::saveTogether({tables[0].get(), tables[1].get(), tables[2].get()}));
    EXPECT_EQ(std::count(log.sql.begin(), log.sql.end(), "COMMIT;"), 1);
    for (const char* name : {"Behavior", "EveryDay", "MailBox"}) EXPECT_EQ(raw.rows(name).size(), 1u) << name;

    ASSERT_TRUE(raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON MailBox BEGIN SELECT RAISE(ABORT, 'disk refuses'); END;"));
    for (auto& t : tables) t->set(2, 2, "second");
    EXPECT_FALSE(KVStorage2D::saveTogether({tables[0].get(), tables[1].get(), tables[2].get()}));
    EXPECT_FALSE(fw::SQLInstance::getInstance().getDB()->inTransaction());
    for (const char* name : {"Behavior", "EveryDay", "MailBox"}) EXPECT_EQ(raw.rows(name).size(), 1u) << name;
    for (auto& t : tables) EXPECT_EQ(t->pendingCount(), 1u);
    ASSERT_TRUE(raw.exec("DROP TRIGGER refuse;"));
    ASSERT_TRUE(KVStorage2D::saveTogether({tables[0].get(), nullptr, tables[1].get(), tables[2].get()}));
    for (const char* name : {"Behavior", "EveryDay", "MailBox"}) EXPECT_EQ(raw.rows(name).size(), 2u) << name;
    StatementLog::detach(fw::SQLInstance::getInstance().getDB()->handle());
}

}  // namespace

namespace {

// A store that creates its tables and writes its first rows as it starts commits once; when a write is
// refused, nothing of the start reaches the file (not the tables' rows, not half of them), the start
// runs again without the grouping and the refused rows stay pending.
TEST_F(Storage, TablesCreatedWithTheirFirstRowsCommitOnceAndAllOrNothing) {
    std::vector<std::unique_ptr<KVStorage2D>> tables;
    int runs = 0;
    auto start = [&] {
        ++runs;
        tables.clear();
        std::vector<KVStorage2D*> written;
        for (const char* name : {"Behavior", "EveryDay", "MailBox"}) {
            tables.push_back(std::make_unique<KVStorage2D>(name));
            tables.back()->set(1, 1, name);
            written.push_back(tables.back().get());
        }
        return written;
    };
    {
        StatementLog log;
        log.attach(fw::SQLInstance::getInstance().getDB()->handle());
        ASSERT_TRUE(KVStorage2D::createAndSaveTogether(start));
        EXPECT_EQ(std::count(log.sql.begin(), log.sql.end(), "COMMIT;"), 1);
        StatementLog::detach(fw::SQLInstance::getInstance().getDB()->handle());
    }
    EXPECT_EQ(runs, 1);
    RawDb raw(dbPath());
    for (const char* name : {"Behavior", "EveryDay", "MailBox"}) EXPECT_EQ(raw.rows(name).size(), 1u) << name;
    for (auto& t : tables) EXPECT_EQ(t->pendingCount(), 0u);

    // The next start's rows: one table refuses them.
    ASSERT_TRUE(raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON MailBox BEGIN SELECT RAISE(ABORT, 'disk refuses'); END;"));
    auto second = [&] {
        std::vector<KVStorage2D*> written = start();
        for (KVStorage2D* t : written) t->set(2, 2, "second");
        return written;
    };
    runs = 0;
    EXPECT_FALSE(KVStorage2D::createAndSaveTogether(second));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(fw::SQLInstance::getInstance().getDB()->inTransaction());
    for (const char* name : {"Behavior", "EveryDay", "MailBox"}) EXPECT_EQ(raw.rows(name).size(), 1u) << name;
    for (auto& t : tables) EXPECT_EQ(t->pendingCount(), 2u);
}

}  // namespace

namespace {

// With write-behind on, the start's commit runs on a thread of its own: the call returns before it, the
// next use of the database waits for it, and the rows are in the file then. A commit the file refuses
// (another connection reads it past the busy timeout) is rolled back whole, tables included: the tables
// take their rows back as pending and write them, making themselves again, at their next save.
TEST_F(Storage, AStartCommittedBehindReachesTheFileOrHandsItsRowsBack) {
    KVStorage2D::setWriteBehind(true);
    std::vector<std::unique_ptr<KVStorage2D>> tables;
    auto startWith = [&](std::vector<const char*> names) {
        return [&tables, names] {
            tables.clear();
            std::vector<KVStorage2D*> written;
            for (const char* name : names) {
                tables.push_back(std::make_unique<KVStorage2D>(name));
                tables.back()->set(1, 1, name);
                written.push_back(tables.back().get());
            }
            return written;
        };
    };
    ASSERT_TRUE(KVStorage2D::createAndSaveTogether(startWith({"Behavior", "EveryDay"})));
    std::shared_ptr<fw::SQLite> db = fw::SQLInstance::getInstance().getDB();
    EXPECT_TRUE(db->waitForCommit());
    RawDb raw(dbPath());
    for (const char* name : {"Behavior", "EveryDay"}) EXPECT_EQ(raw.rows(name).size(), 1u) << name;
    for (auto& t : tables) EXPECT_EQ(t->pendingCount(), 0u);

    ASSERT_TRUE(raw.exec("BEGIN; SELECT count(*) FROM Behavior;"));  // holds a read lock
    ASSERT_TRUE(KVStorage2D::createAndSaveTogether(startWith({"Later", "Latest"})));
    EXPECT_FALSE(db->waitForCommit());
    ASSERT_TRUE(raw.exec("COMMIT;"));
    for (const char* name : {"Later", "Latest"}) EXPECT_FALSE(raw.tableExists(name)) << name;
    for (auto& t : tables) EXPECT_EQ(t->pendingCount(), 1u);
    for (auto& t : tables) EXPECT_TRUE(t->save());
    for (const char* name : {"Later", "Latest"}) EXPECT_EQ(raw.rows(name).size(), 1u) << name;
    KVStorage2D::setWriteBehind(false);
}

}  // namespace
