#pragma once
// A thin layer over one SQLite connection (fw::SQLite), one prepared statement (fw::SQLiteQuery) and
// the process's single connection to the save database "kelGame.db" in the writable path
// (fw::SQLInstance). The game reaches the database only through fw::KVStorage2D; these classes are
// here for it and for general use.
//
// Every call records SQLite's result code as the connection's last result (a finished step records 0).
// Failures are logged with SQLite's own message.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

struct sqlite3;
struct sqlite3_stmt;

namespace fw {

class SQLiteQuery;

class SQLite {
public:
    // Called for every column of every row, in column order.
    using ColumnFn =
        std::function<void(int columnCount, int columnIndex, const char* text, unsigned long byteCount)>;

    SQLite() = default;
    ~SQLite();  // closes the connection
    SQLite(const SQLite&) = delete;
    SQLite& operator=(const SQLite&) = delete;

    // Opens (creating when missing) the database file at path and checks that it really is a database.
    // The connection runs with a rollback journal deleted at commit and a full sync at every commit.
    // False, with a logged error and no connection, when the file cannot be opened, is not a database
    // or cannot take those settings. The second argument is not used.
    bool open(const char* path, const char* second = nullptr);
    // True when the connection's journal and sync settings keep every commit whole through a crash or a
    // power loss (a journal that keeps the old pages, synchronous FULL or EXTRA); *why says what is not.
    bool isCrashSafe(std::string* why = nullptr) const;
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    // Prepares, steps and finalises sql; false when any of it failed.
    bool execute(const std::string& sql, ColumnFn&& onColumn = nullptr);
    // Steps a statement prepared earlier; it is reset before and after (its bindings stay), so it can be
    // bound again and run again.
    bool execute(const SQLiteQuery& prepared, ColumnFn&& onColumn = nullptr);
    // Steps until the statement returns no more rows; false on an error.
    bool sqliteStep(sqlite3_stmt* statement, const ColumnFn& onColumn);

    // True when a table of that name exists (the name is bound as a parameter, never spliced into SQL).
    bool tableExist(const std::string& table) const;

    bool transactionStart();     // "BEGIN;"
    bool transactionCommit();    // "COMMIT;"
    bool transactionRollback();  // "ROLLBACK;" (only when a transaction is open)
    bool inTransaction() const;

    // Write-behind of a commit: the open transaction's statements ran on this thread; its COMMIT, where
    // the disk is synced, runs on a thread of its own (on a failure it is rolled back there: all or
    // nothing, as transactionCommit). Every later use of the connection (every call below and
    // handle(), from the thread that owns the connection) first waits for it, and then runs `done` with
    // the outcome, which must not use the connection. False (nothing handed over) when no transaction is
    // open.
    bool commitBehind(std::function<void(bool committed)> done);
    // Waits for a commit handed to commitBehind; false when it failed (nothing when there is none).
    bool waitForCommit() const;

    int lastResult() const { return lastResult_; }
    // SQLite's text for the last error of this connection ("" when closed).
    std::string lastErrorMessage() const;
    sqlite3* handle() const {
        waitForCommit();
        return db_;
    }

    // Table and column names go into SQL text, so they must be plain identifiers:
    // a letter or '_' first, then letters, digits or '_', at most 64 characters, not an SQL keyword.
    static bool isValidIdentifier(const std::string& name);

private:
    friend class SQLiteQuery;
    void record(int rc) const { lastResult_ = rc; }
    mutable int lastResult_ = 0;
    sqlite3* db_ = nullptr;
    // A commit in flight (commitBehind): its thread, its outcome and what to run with it.
    mutable std::thread behind_;
    mutable bool behindOk_ = true;
    mutable std::string behindError_;
    mutable std::function<void(bool)> behindDone_;
    std::string path_;
};

// One prepared statement on a connection; finalised when the object dies. Movable, not copyable.
class SQLiteQuery {
public:
    SQLiteQuery() = default;
    SQLiteQuery(const std::shared_ptr<SQLite>& db, const std::string& sql) { init(db, sql); }
    ~SQLiteQuery();
    SQLiteQuery(SQLiteQuery&& o) noexcept;
    SQLiteQuery& operator=(SQLiteQuery&& o) noexcept;
    SQLiteQuery(const SQLiteQuery&) = delete;
    SQLiteQuery& operator=(const SQLiteQuery&) = delete;

    // Prepares sql on the connection; false (logged) when it cannot be prepared.
    bool init(const std::shared_ptr<SQLite>& db, const std::string& sql);
    bool ok() const { return stmt_ != nullptr; }
    int lastResult() const { return lastResult_; }
    sqlite3_stmt* statement() const { return stmt_; }

    // Parameters count from 1. The bytes are copied by SQLite unless `transient` is false, in which
    // case they must stay alive until the next step or reset.
    bool bindBlob(int index, const void* data, size_t size, bool transient = true);
    bool bindText(int index, const std::string& text);
    bool bindInt64(int index, int64_t v);
    // One step: true when a row is ready (SQLITE_ROW); `done` is set when the statement finished.
    bool step(bool* done = nullptr);
    // Ready for another run: resets and clears the bindings.
    void reset();
    // Ready for another run with new bindings for every parameter (the old ones are kept until then).
    void rewind();
    void finalize();

private:
    std::shared_ptr<SQLite> db_;
    sqlite3_stmt* stmt_ = nullptr;
    int lastResult_ = 0;
};

// Owns the process's connection to "kelGame.db" in the engine's writable path, opened on first use.
class SQLInstance {
public:
    static SQLInstance& getInstance();
    static constexpr const char* kDatabaseName = "kelGame.db";

    // The shared connection, opened on first call. When the database cannot be opened the connection
    // is returned closed (isOpen() false) and the failure is logged; the next call tries again.
    std::shared_ptr<SQLite> getDB();
    // Drops the instance's share; the connection closes once no table holds it. The next getDB()
    // opens the file again in the writable path of that moment (tests, shutdown).
    void release();

private:
    SQLInstance() = default;
    std::shared_ptr<SQLite> db_;
};

}  // namespace fw
