/*
 * Runs SQL on one SQLite connection and keeps track of a commit that may still be running on a
 * thread of its own. SQLInstance hands out the shared connection, SQLite opens and checks it, and
 * SQLiteQuery holds a prepared statement together with a share of the connection, so the
 * connection outlives the statement. A transaction is started, filled through execute or a stepped
 * query, and ended by transactionCommit, transactionRollback or commitBehind. After commitBehind
 * the worker thread uses the connection until waitForCommit joins it, which is why execute, step
 * and close call that first.
 */
#include "qelCore/storage/SQLite.h"

#include <sqlite3.h>

#include <cctype>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace fw {

SQLite::~SQLite() {
    close();
}

bool SQLite::open(const char* path, const char* /*second*/) {
    close();
    if (!path || !*path) {
        engine::logError("SQLite: no database path given");
        record(SQLITE_CANTOPEN);
        return false;
    }
    path_ = path;
    // The handle stays in a local until the schema has been read, so the early failures below
    // close it directly and db_ stays null.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    record(rc);
    if (rc != SQLITE_OK) {
        engine::logError("SQLite: cannot open database %s: %s", path,
                         db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // SQLite usually hands back a handle even when opening fails, and it must be closed;
        // closing a null one does nothing.
        sqlite3_close(db);
        return false;
    }
    // Primary codes only: an extended code such as 517 (5 + 2 * 256) arrives as plain 5,
    // SQLITE_BUSY.
    sqlite3_extended_result_codes(db, 0);
    // A lock held by another connection is retried for up to about 2000 ms before SQLITE_BUSY
    // comes back.
    sqlite3_busy_timeout(db, 2000);
    // Opening is lazy: read the schema now so that a file that is not a database fails here.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    record(rc);
    if (rc != SQLITE_OK) {
        engine::logError("SQLite: database %s cannot be read (%s); the save stays untouched", path,
                         sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    // A rollback journal deleted at commit, synced in full at every commit: a crash or a power loss in
    // the middle of a save leaves the last commit whole.
    rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    record(rc);
    // isCrashSafe reads the settings through db_, so the member is set before the check, and from
    // here on a failure goes through close().
    db_ = db;
    // Copied now because the message text belongs to the connection, which is closed below.
    std::string why = rc == SQLITE_OK ? std::string() : sqlite3_errmsg(db);
    if (rc != SQLITE_OK || !isCrashSafe(&why)) {
        engine::logError("SQLite: database %s cannot be made crash-safe (%s); the save stays untouched", path,
                         why.c_str());
        close();
        return false;
    }
    return true;
}

bool SQLite::isCrashSafe(std::string* why) const {
    waitForCommit();
    if (!db_) {
        if (why) *why = "not open";
        return false;
    }
    auto pragma = [this](const char* sql) {
        std::string value;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            value = t ? reinterpret_cast<const char*>(t) : "";
        }
        sqlite3_finalize(st);
        for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return value;
    };
    const std::string journal = pragma("PRAGMA journal_mode;");
    const std::string sync = pragma("PRAGMA synchronous;");
    // Every journal that keeps the old pages until the commit is whole; a sync level of FULL (2) or
    // EXTRA (3) makes each commit reach the disk before the save reports it.
    const bool journalOk = journal == "delete" || journal == "truncate" || journal == "persist" || journal == "wal";
    const bool syncOk = sync == "2" || sync == "3";
    if (why && !(journalOk && syncOk)) *why = "journal_mode " + journal + ", synchronous " + sync;
    return journalOk && syncOk;
}

void SQLite::close() {
    // Joins the worker before the handle goes away; this also matters to the destructor, since
    // destroying a joinable std::thread ends the process.
    waitForCommit();
    if (!db_) return;
    int rc = sqlite3_close(db_);
    if (rc != SQLITE_OK) {
        // A statement is still alive somewhere: let SQLite close once it is finalised.
        rc = sqlite3_close_v2(db_);
    }
    record(rc);
    db_ = nullptr;
}

std::string SQLite::lastErrorMessage() const {
    waitForCommit();
    return db_ ? sqlite3_errmsg(db_) : std::string();
}

bool SQLite::isValidIdentifier(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    unsigned char c0 = static_cast<unsigned char>(name[0]);
    if (!(std::isalpha(c0) || c0 == '_')) return false;
    for (char ch : name) {
        unsigned char c = static_cast<unsigned char>(ch);
        // The 0x80 test keeps names ASCII even if the locale counts higher bytes as letters; the
        // loop starts at index 0, so it covers the first character too.
        if (!(std::isalnum(c) || c == '_') || c >= 0x80) return false;
    }
    // SQLite keeps its own tables under this prefix, and a keyword would need quoting.
    if (name.compare(0, 7, "sqlite_") == 0) return false;
    // Returns nonzero for a keyword: "order" is refused, "orders" passes.
    return sqlite3_keyword_check(name.data(), static_cast<int>(name.size())) == 0;
}

bool SQLite::sqliteStep(sqlite3_stmt* statement, const ColumnFn& onColumn) {
    if (!statement) {
        record(SQLITE_MISUSE);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!onColumn) continue;
        int n = sqlite3_column_count(statement);
        for (int i = 0; i < n; ++i) {
            // The pointer holds only until the next step, so a callback must copy what it keeps.
            // It is null for NULL and for a zero-length blob, and an integer 42 arrives as the
            // text "42" with 2 bytes.
            const void* blob = sqlite3_column_blob(statement, i);
            int bytes = sqlite3_column_bytes(statement, i);
            onColumn(n, i, static_cast<const char*>(blob), static_cast<unsigned long>(bytes < 0 ? 0 : bytes));
        }
    }
    if (rc == SQLITE_DONE) {
        record(SQLITE_OK);
        return true;
    }
    record(rc);
    return GD_FAIL("SQLite: step failed on %s: %s", path_.c_str(), lastErrorMessage().c_str());
}

bool SQLite::execute(const std::string& sql, ColumnFn&& onColumn) {
    waitForCommit();
    if (!db_) {
        record(SQLITE_CANTOPEN);
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    // No tail pointer is passed, so just the first statement of sql is compiled: "A; B" would run
    // A alone. Text with no statement in it leaves stmt null, which sqliteStep reports as misuse.
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    record(rc);
    if (rc != SQLITE_OK) {
        engine::logError("SQLite: cannot prepare \"%s\": %s", sql.c_str(), lastErrorMessage().c_str());
        sqlite3_finalize(stmt);
        return false;
    }
    bool ok = sqliteStep(stmt, onColumn);
    sqlite3_finalize(stmt);
    return ok;
}

// The statement runs on the connection it was prepared on, while the result is recorded here, so
// prepared must come from this same connection.
bool SQLite::execute(const SQLiteQuery& prepared, ColumnFn&& onColumn) {
    waitForCommit();
    if (!db_ || !prepared.statement()) {
        record(SQLITE_MISUSE);
        return false;
    }
    sqlite3_reset(prepared.statement());
    bool ok = sqliteStep(prepared.statement(), onColumn);
    // Reset again (bindings stay) so that the caller can bind the next values at once.
    sqlite3_reset(prepared.statement());
    return ok;
}

bool SQLite::tableExist(const std::string& table) const {
    waitForCommit();
    if (!db_) return false;
    sqlite3_stmt* stmt = nullptr;
    static const char kSql[] = "SELECT name FROM sqlite_master WHERE type='table' AND name=?1";
    int rc = sqlite3_prepare_v2(db_, kSql, -1, &stmt, nullptr);
    record(rc);
    if (rc != SQLITE_OK) return false;
    sqlite3_bind_text(stmt, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    rc = sqlite3_step(stmt);
    bool found = rc == SQLITE_ROW;
    // No matching row is a normal answer and records 0. A false result with a nonzero lastResult()
    // means the lookup itself failed.
    record(rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc);
    sqlite3_finalize(stmt);
    return found;
}

bool SQLite::transactionStart() {
    // SQLite does not nest BEGIN, so this returns false while a transaction is already open.
    return execute("BEGIN;");
}
bool SQLite::transactionCommit() {
    // A COMMIT refused because the database is busy leaves the transaction open; the caller then
    // has to retry or roll back.
    return execute("COMMIT;");
}

bool SQLite::transactionRollback() {
    // SQLite ends the transaction by itself on some errors, such as a full disk, and a ROLLBACK
    // after that would fail; nothing left to undo counts as success.
    if (!inTransaction()) return true;
    return execute("ROLLBACK;");
}

bool SQLite::inTransaction() const {
    waitForCommit();
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

bool SQLite::commitBehind(std::function<void(bool committed)> done) {
    // inTransaction() first joins any earlier worker, so behind_ is free to take a new thread;
    // assigning over a joinable one would end the process. When this returns false, done is
    // dropped without being called.
    if (!inTransaction()) return false;
    behindOk_ = true;
    behindError_.clear();
    behindDone_ = std::move(done);
    sqlite3* db = db_;
    // The outcome fields are set before the thread starts and read after the join, so they need no
    // lock.
    behind_ = std::thread([this, db] {
        const int rc = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return;
        behindOk_ = false;
        // Copied before the ROLLBACK, which replaces the connection's error text.
        behindError_ = sqlite3_errmsg(db);
        // Asks SQLite directly because inTransaction() would make this thread join itself.
        if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    });
    return true;
}

bool SQLite::waitForCommit() const {
    // With nothing in flight the answer is true, so a failed commit is reported by one call and
    // later calls return true again.
    if (!behind_.joinable()) return true;
    behind_.join();
    const bool ok = behindOk_;
    // Moved out before it runs, so the connection keeps no stale callback; behind_ is already
    // joined, so a nested wait returns at once.
    std::function<void(bool)> done = std::move(behindDone_);
    behindDone_ = nullptr;
    if (!ok) {
        record(SQLITE_ERROR);
        engine::logError("SQLite: a commit written behind failed on %s (%s); it was rolled back", path_.c_str(),
                         behindError_.c_str());
    }
    if (done) done(ok);
    return ok;
}

// ---- SQLiteQuery ----

SQLiteQuery::~SQLiteQuery() {
    finalize();
}

SQLiteQuery::SQLiteQuery(SQLiteQuery&& o) noexcept
    : db_(std::move(o.db_)), stmt_(o.stmt_), lastResult_(o.lastResult_) {
    // Exactly one object may finalize the statement, so the source gives it up.
    o.stmt_ = nullptr;
}

SQLiteQuery& SQLiteQuery::operator=(SQLiteQuery&& o) noexcept {
    if (this != &o) {
        finalize();
        db_ = std::move(o.db_);
        stmt_ = o.stmt_;
        lastResult_ = o.lastResult_;
        o.stmt_ = nullptr;
    }
    return *this;
}

bool SQLiteQuery::init(const std::shared_ptr<SQLite>& db, const std::string& sql) {
    finalize();
    db_ = db;
    // handle() waits for a commit in flight, so the statement is prepared after its outcome is
    // known.
    if (!db_ || !db_->handle()) {
        lastResult_ = SQLITE_CANTOPEN;
        if (db_) db_->record(lastResult_);
        return false;
    }
    lastResult_ =
        sqlite3_prepare_v2(db_->handle(), sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
    db_->record(lastResult_);
    if (lastResult_ != SQLITE_OK) {
        engine::logError("SQLite: cannot prepare \"%s\": %s", sql.c_str(), db_->lastErrorMessage().c_str());
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return false;
    }
    return true;
}

bool SQLiteQuery::bindBlob(int index, const void* data, size_t size, bool transient) {
    if (!stmt_) return false;
    // An empty value is still a (zero-length) blob, not NULL.
    static const char kEmpty = 0;
    // SQLite binds NULL for a null pointer whatever the size, hence the address of kEmpty; being
    // static, it stays valid under SQLITE_STATIC too. A statement that has been stepped needs
    // reset() or rewind() before binding again.
    lastResult_ = sqlite3_bind_blob(stmt_, index, size ? data : &kEmpty, static_cast<int>(size),
                                    transient ? SQLITE_TRANSIENT : SQLITE_STATIC);
    db_->record(lastResult_);
    return lastResult_ == SQLITE_OK;
}

bool SQLiteQuery::bindText(int index, const std::string& text) {
    if (!stmt_) return false;
    lastResult_ =
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    db_->record(lastResult_);
    return lastResult_ == SQLITE_OK;
}

bool SQLiteQuery::bindInt64(int index, int64_t v) {
    if (!stmt_) return false;
    lastResult_ = sqlite3_bind_int64(stmt_, index, v);
    db_->record(lastResult_);
    return lastResult_ == SQLITE_OK;
}

// False means either finished or failed, so a loop over rows has to look at done to tell them
// apart.
bool SQLiteQuery::step(bool* done) {
    if (done) *done = false;
    if (!stmt_) return false;
    if (db_) db_->waitForCommit();
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        db_->record(SQLITE_OK);
        return true;
    }
    if (rc == SQLITE_DONE) {
        if (done) *done = true;
        db_->record(SQLITE_OK);
        return false;
    }
    lastResult_ = rc;
    db_->record(rc);
    return GD_FAIL("SQLite: step failed on %s: %s", db_->path().c_str(), db_->lastErrorMessage().c_str());
}

void SQLiteQuery::reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    // sqlite3_reset alone keeps the bindings; after this, a parameter not bound again is NULL.
    sqlite3_clear_bindings(stmt_);
}

void SQLiteQuery::rewind() {
    if (stmt_) sqlite3_reset(stmt_);
}

void SQLiteQuery::finalize() {
    // The statement goes before the share of the connection: dropping the last share closes the
    // connection, which should find no live statement.
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    db_.reset();
}

// ---- SQLInstance ----

SQLInstance& SQLInstance::getInstance() {
    static SQLInstance instance;
    return instance;
}

std::shared_ptr<SQLite> SQLInstance::getDB() {
    if (db_ && db_->isOpen()) return db_;
    // A closed object is reused, not replaced, so holders of the pointer from a failed attempt see
    // the connection once a later open succeeds.
    if (!db_) db_ = std::make_shared<SQLite>();
    const std::string& dir = engine::FileUtils::getInstance().getWritablePath();
    if (dir.empty()) {
        engine::logError("SQLite: no writable path is set; the save database %s cannot be opened",
                         kDatabaseName);
        return db_;
    }
    // The parts are joined as they are, so dir must end with a separator: "/data/" gives
    // "/data/kelGame.db". The result is not checked here because callers read isOpen().
    db_->open((dir + kDatabaseName).c_str());
    return db_;
}

void SQLInstance::release() {
    // Tables and queries that still hold a share keep the old connection, so a later getDB() can
    // open a second one beside it.
    db_.reset();
}

}  // namespace fw
