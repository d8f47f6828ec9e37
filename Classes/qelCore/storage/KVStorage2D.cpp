/*
 * Keeps a table of values under pairs of 32-bit keys in memory and mirrors it to SQLite on
 * request. Reads use only the in-memory rows, which are loaded when the table opens. A change
 * updates the rows at once and is queued in pending_, one entry per key pair, until save() or one
 * of the grouped saves writes the queue in a transaction. If the database cannot be used, the
 * table still works in memory and the queue stays unsaved. With write-behind on,
 * createAndSaveTogether() hands the queue to a commit that gives it back on failure.
 */
#include "qelCore/storage/KVStorage2D.h"

#include <sqlite3.h>

#include <charconv>
#include <cstring>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/base/ParseInt.h"
#include "qelCore/tools/Tools.h"

namespace fw {

// begin() and end() both fall back to this row for an unknown key0, so the two iterators belong to
// the same container and the loop runs zero times.
const KVStorage2D::Row KVStorage2D::kEmptyRow;

namespace {

// Decimal text of a key without sign or leading zeros; returns its length.
size_t keyText(uint32_t key, char (&buf)[16]) {
    // The largest key, 4294967295, has 10 digits, so 16 bytes always suffice. No terminator is
    // written; callers must use the returned length.
    auto r = std::to_chars(buf, buf + sizeof(buf), key);
    return static_cast<size_t>(r.ptr - buf);
}

uint32_t parseKey(const std::string& text) {
    uint32_t v = 0;
    if (engine::parseInt(text, v, 0, UINT32_MAX, engine::kIntNoPlus)) return v;
    return Tools::toUInt(text);  // not a plain key text: the stream rules decide
}

}  // namespace

KVStorage2D::KVStorage2D(const std::string& table) : name_(table) {
    // Table names cannot be bound as SQL parameters and are joined into the statements as text, so
    // an invalid name must never reach them. Returning here leaves open_ false.
    if (!SQLite::isValidIdentifier(name_)) {
        engine::logError("KVStorage2D: \"%s\" is not a valid table name; the table stays in memory only",
                         name_.c_str());
        return;
    }
    db_ = SQLInstance::getInstance().getDB();
    openTable();
}

KVStorage2D::KVStorage2D(const std::shared_ptr<SQLite>& db, const std::string& table)
    : name_(table), db_(db) {
    if (!SQLite::isValidIdentifier(name_)) {
        engine::logError("KVStorage2D: \"%s\" is not a valid table name; the table stays in memory only",
                         name_.c_str());
        // The handed-in connection is dropped so that this table matches one that never had a
        // database.
        db_.reset();
        return;
    }
    openTable();
}

void KVStorage2D::openTable() {
    if (!db_ || !db_->isOpen()) {
        engine::logError(
            "KVStorage2D: the save database is not open; table %s keeps its changes in memory only",
            name_.c_str());
        return;
    }
    std::string why;
    if (!db_->isCrashSafe(&why)) {
        engine::logError(
            "KVStorage2D: the save database is not crash-safe (%s); table %s keeps its changes in memory only",
            why.c_str(), name_.c_str());
        return;
    }
    if (!tableCreateIf() || !load()) {
        engine::logError("KVStorage2D: table %s cannot be used (%s); its changes stay in memory only",
                         name_.c_str(), db_->lastErrorMessage().c_str());
        // A load that fails midway may already have stored some rows; they are discarded so that
        // no partial table is shown.
        rows_.clear();
        return;
    }
    // Set only after creation and loading both succeeded. save(), reset() and import() rely on it
    // before touching the database.
    open_ = true;
}

KVStorage2D::~KVStorage2D() {
    // The wait comes before the test of pending_, because a failed commit puts its changes back
    // there and they would otherwise be missed.
    if (db_) db_->waitForCommit();  // a failed commit written behind hands its changes back first
    if (!pending_.empty() && !save()) {
        engine::logError("KVStorage2D: table %s closed with %zu unsaved changes", name_.c_str(),
                         pending_.size());
    }
}

// Takes over the rows, the queue and the self_ cell. A commit written behind holds a weak pointer
// to that cell, so pointing it at the new address makes returned changes arrive here and not at
// the old object.
KVStorage2D::KVStorage2D(KVStorage2D&& o) noexcept
    : name_(std::move(o.name_)),
      db_(std::move(o.db_)),
      rows_(std::move(o.rows_)),
      pending_(std::move(o.pending_)),
      open_(o.open_),
      remake_(o.remake_),
      self_(std::move(o.self_)) {
    *self_ = this;
    // The source gets a fresh cell, since a later move from it dereferences self_ again. Clearing
    // its containers and open_ makes it an empty, memory-only table whose destructor has nothing
    // to save.
    o.self_ = std::make_shared<KVStorage2D*>(&o);
    o.rows_.clear();
    o.pending_.clear();
    o.db_.reset();
    o.open_ = false;
}

KVStorage2D& KVStorage2D::operator=(KVStorage2D&& o) noexcept {
    if (this == &o) return *this;
    // This table's own unsaved changes are written first, because the assignment below overwrites
    // them.
    if (!pending_.empty() && !save()) {
        engine::logError("KVStorage2D: table %s replaced with %zu unsaved changes", name_.c_str(),
                         pending_.size());
    }
    name_ = std::move(o.name_);
    db_ = std::move(o.db_);
    rows_ = std::move(o.rows_);
    pending_ = std::move(o.pending_);
    open_ = o.open_;
    remake_ = o.remake_;
    self_ = std::move(o.self_);
    *self_ = this;
    o.self_ = std::make_shared<KVStorage2D*>(&o);
    o.rows_.clear();
    o.pending_.clear();
    o.db_.reset();
    o.open_ = false;
    return *this;
}

// The primary key over both columns is what lets INSERT OR REPLACE overwrite the value of an
// existing pair and not add a second row.
bool KVStorage2D::tableCreateIf() {
    return db_->execute("CREATE TABLE IF NOT EXISTS " + name_ +
                        "( key0 BLOB, key1 BLOB, value BLOB, PRIMARY KEY(key0, key1));");
}

bool KVStorage2D::load() {
    rows_.clear();
    std::string k0, k1;
    // The callback receives one column at a time, in the order of the SELECT. The keys are held
    // until column 2 completes the row: "7", "12" and "abc" end as rows_[7][12] = "abc". A null or
    // zero-length column becomes an empty string.
    return db_->execute("SELECT key0, key1, value FROM " + name_ + ";",
                        [&](int, int column, const char* text, unsigned long bytes) {
                            std::string piece = text && bytes ? std::string(text, bytes) : std::string();
                            if (column == 0) {
                                k0 = std::move(piece);
                            } else if (column == 1) {
                                k1 = std::move(piece);
                            } else if (column == 2) {
                                rows_[parseKey(k0)][parseKey(k1)] = std::move(piece);
                            }
                        });
}

// ---- texts ----

std::string KVStorage2D::toText(int v) {
    return std::to_string(v);
}
std::string KVStorage2D::toText(unsigned int v) {
    return std::to_string(v);
}

std::string KVStorage2D::toText(float v) {
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof(buf), v);  // shortest text that reads back exactly
    if (r.ec != std::errc()) return Tools::toString(v);
    return std::string(buf, r.ptr);
}

// ---- writes ----

void KVStorage2D::queue(uint32_t key0, uint32_t key1, uint8_t kind, const std::string& value) {
    // A later change of the same pair replaces the earlier one, so a set followed by a remove
    // leaves just one Delete to write.
    OptBlock& b = pending_[OptBlockKey{key0, key1}];
    b.kind = kind;
    b.value = value;
}

void KVStorage2D::set(uint32_t key0, uint32_t key1, const std::string& value) {
    rows_[key0][key1] = value;
    queue(key0, key1, OptBlock::Write, value);
}

void KVStorage2D::set(uint32_t key0, uint32_t key1, int value) {
    set(key0, key1, toText(value));
}
void KVStorage2D::set(uint32_t key0, uint32_t key1, unsigned int value) {
    set(key0, key1, toText(value));
}
void KVStorage2D::set(uint32_t key0, uint32_t key1, float value) {
    set(key0, key1, toText(value));
}
void KVStorage2D::set(uint32_t key0, uint32_t key1, bool value) {
    set(key0, key1, toText(value));
}

bool KVStorage2D::remove(uint32_t key0, uint32_t key1) {
    auto it = rows_.find(key0);
    if (it == rows_.end()) return false;
    auto jt = it->second.find(key1);
    // A pair that is not in memory queues nothing, so false also means that there is nothing new
    // to save.
    if (jt == it->second.end()) return false;
    it->second.erase(jt);
    queue(key0, key1, OptBlock::Delete, std::string());
    return true;
}

bool KVStorage2D::remove(uint32_t key0) {
    auto it = rows_.find(key0);
    if (it == rows_.end()) return false;
    // The deletions are queued before the row is erased, because the loop reads its keys from that
    // row.
    for (const auto& kv : it->second) queue(key0, kv.first, OptBlock::Delete, std::string());
    rows_.erase(it);
    return true;
}

bool KVStorage2D::removeAll() {
    for (const auto& row : rows_)
        for (const auto& kv : row.second) queue(row.first, kv.first, OptBlock::Delete, std::string());
    rows_.clear();
    return true;
}

bool KVStorage2D::reset() {
    // The table is cleared in the database directly, not through the queue. If that fails, rows
    // and pending changes are left as they were.
    if (open_ && !db_->execute("delete from " + name_ + ";")) {
        return GD_FAIL("KVStorage2D: table %s could not be cleared: %s", name_.c_str(),
                       db_->lastErrorMessage().c_str());
    }
    rows_.clear();
    // Old queued writes must go as well, or the next save would bring back values from before the
    // reset.
    pending_.clear();
    if (!open_) {
        engine::logError("KVStorage2D: table %s was emptied in memory only; the save database is not open",
                         name_.c_str());
    }
    return open_;
}

bool KVStorage2D::import(uint32_t key0, uint32_t key1, const std::string& value) {
    rows_[key0][key1] = value;
    // The row is written at once only outside a transaction. Inside one, a rollback could undo the
    // insert with no pending entry left to repeat it, so the row is queued there.
    if (open_ && !db_->inTransaction()) {
        SQLiteQuery q;
        char b0[16], b1[16];
        size_t n0 = keyText(key0, b0), n1 = keyText(key1, b1);
        bool done = false;
        // The comma expression ignores the result of step() and lets done decide whether the
        // insert completed.
        if (q.init(db_, "INSERT OR REPLACE INTO " + name_ + "(key0, key1, value) VALUES(:1, :2, :3);") &&
            q.bindBlob(1, b0, n0) && q.bindBlob(2, b1, n1) && q.bindBlob(3, value.data(), value.size()) &&
            (q.step(&done), done)) {
            // A pending change of the same pair is now older than this row.
            pending_.erase(OptBlockKey{key0, key1});
            return true;
        }
    }
    engine::logError(
        "KVStorage2D: table %s: row (%u, %u) could not be written now; it waits for the next save",
        name_.c_str(), key0, key1);
    queue(key0, key1, OptBlock::Write, value);
    return false;
}

// Writes the queue inside a transaction that the caller has opened, and leaves pending_ untouched
// so that the caller can clear it after the commit or keep it after a rollback.
bool KVStorage2D::applyPending() {
    // After a failed commit written behind, the table's own creation may have been rolled back
    // with it, so it is created again before any row is written.
    if (remake_ && !tableCreateIf()) return false;
    const std::string insertSql =
        "INSERT OR REPLACE INTO " + name_ + "(key0, key1, value) VALUES(:1, :2, :3);";
    const std::string deleteSql = "Delete From " + name_ + " where key0 = :1 and key1 = :2;";
    // Each statement is prepared when first needed and then reused, so a queue with writes only
    // never prepares the delete.
    SQLiteQuery insertQ, deleteQ;
    for (const auto& [key, op] : pending_) {
        SQLiteQuery* q = nullptr;
        if (op.kind == OptBlock::Write) {
            if (!insertQ.ok() && !insertQ.init(db_, insertSql)) return false;
            q = &insertQ;
        } else if (op.kind == OptBlock::Delete) {
            if (!deleteQ.ok() && !deleteQ.init(db_, deleteSql)) return false;
            q = &deleteQ;
        } else {
            continue;
        }
        char b0[16], b1[16];
        size_t n0 = keyText(key.key0, b0), n1 = keyText(key.key1, b1);
        // The buffers outlive the step, so SQLite need not copy them.
        bool ok = q->bindBlob(1, b0, n0, false) && q->bindBlob(2, b1, n1, false);
        if (ok && op.kind == OptBlock::Write) ok = q->bindBlob(3, op.value.data(), op.value.size(), false);
        bool done = false;
        if (ok) q->step(&done);
        // The rewind comes before the result check, so the statement is reset on failure too,
        // ahead of the caller's rollback.
        q->rewind();  // every parameter is bound again for the next entry
        if (!ok || !done) return false;
    }
    return true;
}

bool KVStorage2D::save() {
    if (pending_.empty()) return true;
    if (!open_) {
        return GD_FAIL("KVStorage2D: table %s is not backed by the save database; %zu changes stay pending",
                       name_.c_str(), pending_.size());
    }
    if (db_->inTransaction()) {
        return GD_FAIL("KVStorage2D: table %s: another transaction is open; %zu changes stay pending",
                       name_.c_str(), pending_.size());
    }
    if (!db_->transactionStart()) {
        return GD_FAIL("KVStorage2D: table %s: cannot start a transaction (%s); changes stay pending",
                       name_.c_str(), db_->lastErrorMessage().c_str());
    }
    if (!applyPending() || !db_->transactionCommit()) {
        // The message is copied before the rollback, which runs another statement and could
        // replace it.
        std::string why = db_->lastErrorMessage();
        db_->transactionRollback();
        return GD_FAIL("KVStorage2D: saving table %s failed (%s); rolled back, %zu changes stay pending",
                       name_.c_str(), why.c_str(), pending_.size());
    }
    // The queue is emptied only after a successful commit; every earlier exit keeps it for another
    // attempt.
    pending_.clear();
    remake_ = false;
    return true;
}

// Saves several tables so that those sharing a database succeed or fail as one. The first open
// table with changes picks the database. If A and B use it and C uses another, A and B share a
// transaction and C is saved by itself.
bool KVStorage2D::saveTogether(const std::vector<KVStorage2D*>& tables) {
    std::vector<KVStorage2D*> together;
    std::shared_ptr<SQLite> db;
    bool ok = true;
    for (KVStorage2D* t : tables) {
        if (!t || t->pending_.empty()) continue;
        if (t->open_ && (!db || t->db_ == db)) {
            db = t->db_;
            together.push_back(t);
        } else {
            // save() stands to the left of && so that it runs even when an earlier table has
            // failed.
            ok = t->save() && ok;
        }
    }
    // The size test must come first, since db is null when no table qualified. A single table
    // needs no group, and with a transaction already open each save() reports the failure for its
    // own table.
    if (together.size() < 2 || db->inTransaction()) {
        for (KVStorage2D* t : together) ok = t->save() && ok;
        return ok;
    }
    if (!db->transactionStart()) {
        return GD_FAIL("KVStorage2D: cannot start a transaction for %zu tables (%s); changes stay pending",
                       together.size(), db->lastErrorMessage().c_str());
    }
    for (KVStorage2D* t : together) {
        if (t->applyPending()) continue;
        const std::string why = db->lastErrorMessage();
        db->transactionRollback();
        return GD_FAIL("KVStorage2D: saving table %s with %zu others failed (%s); rolled back, changes stay pending",
                       t->name_.c_str(), together.size() - 1, why.c_str());
    }
    if (!db->transactionCommit()) {
        const std::string why = db->lastErrorMessage();
        db->transactionRollback();
        return GD_FAIL("KVStorage2D: committing %zu tables failed (%s); rolled back, changes stay pending",
                       together.size(), why.c_str());
    }
    // The queues are cleared only now, because a failure in a later table would have rolled back
    // the earlier ones as well.
    for (KVStorage2D* t : together) {
        t->pending_.clear();
        t->remake_ = false;
    }
    return ok;
}

// Runs make() inside one transaction so that the tables it creates share a single commit. If that
// commit fails, make() runs a second time without the group, so it must tolerate being repeated.
void KVStorage2D::createTogether(const std::function<void()>& make) {
    std::shared_ptr<SQLite> db = SQLInstance::getInstance().getDB();
    const bool grouped = db && db->isOpen() && !db->inTransaction() && db->transactionStart();
    make();
    if (!grouped) return;
    if (db->transactionCommit()) return;
    engine::logError("KVStorage2D: creating the tables together failed (%s); creating them one by one",
                     db->lastErrorMessage().c_str());
    db->transactionRollback();
    make();
}

namespace {
// One switch for all tables, off by default; it is read when createAndSaveTogether() has applied
// the changes.
bool gWriteBehind = false;
}  // namespace

void KVStorage2D::setWriteBehind(bool on) { gWriteBehind = on; }
bool KVStorage2D::isWriteBehind() { return gWriteBehind; }

// Creates tables and saves their first changes in one transaction. There are three ways out:
// commit behind, commit at once, or roll back and run make() again with a separate save. As in
// createTogether(), make() must be repeatable.
bool KVStorage2D::createAndSaveTogether(const std::function<std::vector<KVStorage2D*>()>& make) {
    std::shared_ptr<SQLite> db = SQLInstance::getInstance().getDB();
    const bool grouped = db && db->isOpen() && !db->inTransaction() && db->transactionStart();
    std::vector<KVStorage2D*> tables = make();
    if (!grouped) return saveTogether(tables);
    std::vector<KVStorage2D*> written, others;
    bool applied = true;
    for (KVStorage2D* t : tables) {
        if (!t || t->pending_.empty()) continue;
        // A table that is memory-only or on another database cannot join this transaction and is
        // saved separately.
        if (!t->open_ || t->db_ != db) {
            others.push_back(t);
            continue;
        }
        if (!t->applyPending()) {
            applied = false;
            break;
        }
        written.push_back(t);
    }
    if (applied && gWriteBehind) {
        // The changes leave the tables now; a failed commit hands them back.
        struct Taken {
            // A table may be destroyed before the commit reports back. The weak pointer then fails
            // to lock and its entry is skipped.
            std::weak_ptr<KVStorage2D*> table;
            Pending writes;
        };
        auto taken = std::make_shared<std::vector<Taken>>();
        for (KVStorage2D* t : written) {
            taken->push_back({t->self_, std::move(t->pending_)});
            // Emptying the queue explicitly gives it a known state after the move, ready to
            // collect changes made while the commit is under way.
            t->pending_.clear();
        }
        db->commitBehind([taken](bool committed) {
            if (committed) return;
            for (Taken& k : *taken) {
                std::shared_ptr<KVStorage2D*> cell = k.table.lock();
                if (!cell) continue;
                KVStorage2D* t = *cell;
                // If (1, 2) was taken with "5" and has since been set to "6", emplace finds the
                // newer entry and leaves "6" in the queue.
                for (auto& w : k.writes) t->pending_.emplace(w.first, std::move(w.second));  // newer ones stay
                t->remake_ = true;
            }
        });
        bool ok = true;
        for (KVStorage2D* t : others) ok = t->save() && ok;
        return ok;
    }
    if (applied && db->transactionCommit()) {
        for (KVStorage2D* t : written) t->pending_.clear();
        bool ok = true;
        // These wait until the shared commit is over, because save() refuses to run while its
        // database has a transaction open.
        for (KVStorage2D* t : others) ok = t->save() && ok;
        return ok;
    }
    engine::logError("KVStorage2D: creating and saving the tables together failed (%s); doing it step by step",
                     db->lastErrorMessage().c_str());
    db->transactionRollback();
    // What the rolled-back run wrote is written again by the next one: the tables it built leave
    // without saving it on their own.
    for (KVStorage2D* t : tables)
        if (t) t->pending_.clear();
    // make() builds the tables afresh, this time outside the group, and their newly queued changes
    // go through the ordinary grouped save.
    return saveTogether(make());
}

// ---- reads ----

bool KVStorage2D::has(uint32_t key0, uint32_t key1) const {
    auto it = rows_.find(key0);
    return it != rows_.end() && it->second.count(key1) != 0;
}

// On a missing pair the output is left unchanged, so callers can preset a default. The typed
// overloads below go through this one and keep that behaviour.
bool KVStorage2D::get(uint32_t key0, uint32_t key1, std::string& out) const {
    auto it = rows_.find(key0);
    if (it == rows_.end()) return false;
    auto jt = it->second.find(key1);
    if (jt == it->second.end()) return false;
    out = jt->second;
    return true;
}

bool KVStorage2D::get(uint32_t key0, uint32_t key1, int& out) const {
    std::string s;
    if (!get(key0, key1, s)) return false;
    out = Tools::toInt(s);
    return true;
}

bool KVStorage2D::get(uint32_t key0, uint32_t key1, unsigned int& out) const {
    std::string s;
    if (!get(key0, key1, s)) return false;
    out = Tools::toUInt(s);
    return true;
}

bool KVStorage2D::get(uint32_t key0, uint32_t key1, float& out) const {
    std::string s;
    if (!get(key0, key1, s)) return false;
    out = Tools::toFloat(s);
    return true;
}

bool KVStorage2D::get(uint32_t key0, uint32_t key1, bool& out) const {
    std::string s;
    if (!get(key0, key1, s)) return false;
    // Just the number 1 reads as true; a stored "2" gives false, though the call itself still
    // returns true because the pair exists.
    out = Tools::toInt(s) == 1;
    return true;
}

KVStorage2D::const_iterator KVStorage2D::begin(uint32_t key0) const {
    auto it = rows_.find(key0);
    // The iterators point into the live row, so remove(key0) must not be called during a loop over
    // it.
    return it == rows_.end() ? kEmptyRow.begin() : it->second.begin();
}

KVStorage2D::const_iterator KVStorage2D::end(uint32_t key0) const {
    auto it = rows_.find(key0);
    return it == rows_.end() ? kEmptyRow.end() : it->second.end();
}

}  // namespace fw
