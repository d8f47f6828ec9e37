#pragma once
// fw::KVStorage2D: one table of the save database as a two-key map in memory.
//
//   key0 (uint32) -> key1 (uint32) -> value (text)
//
// The table in SQLite is
//   CREATE TABLE IF NOT EXISTS <name>( key0 BLOB, key1 BLOB, value BLOB, PRIMARY KEY(key0, key1));
// with both keys stored as the blob of their decimal text (7 -> "7", 4294967295 -> "4294967295") and the
// value as the blob of its bytes.
//
// How it works
// - The constructor creates the table if missing and loads all its rows. From then on memory is the
//   truth: get() never touches the database.
// - set()/remove()/removeAll() change memory at once and queue one pending write per key pair (the last
//   change to a pair wins: set after remove writes, remove after set deletes).
// - save() applies the pending writes in one transaction, in ascending (key0, key1) order. Either all of
//   them reach the file or none does: on any failure the transaction is rolled back, the pending writes
//   are KEPT (a later save() tries again) and save() returns false. Nothing is ever half-written.
// - The destructor saves what is pending (a failure there is logged; the object is going away).
//
// Failures never lose memory state. A table whose database cannot be opened (or whose name is not a
// plain identifier, or whose rows cannot be read, or whose connection is not crash-safe: see
// SQLite::isCrashSafe) logs a clear error, reports isOpen() false and works
// as an in-memory store: its save() returns false and keeps the writes pending, so the caller can tell
// and nothing already on disk is overwritten by a partial view.
//
// Values are text. Typed set/get convert: int and unsigned as decimal, bool as "1"/"0", float as the
// shortest text that reads back as exactly the same float (at most 9 significant digits, e.g. 0.1 ->
// "0.1", 1234567 -> "1234567"). Typed get parses with fw::Tools (the longest leading number, 0 when
// none; older 6-digit texts such as "1.23457e+06" still read); a bool reads true only for the integer 1.
//
// A table is movable but not copyable: two objects over one table would each save their own queue and
// the older one could write stale values over newer ones. Share one object (e.g. std::shared_ptr)
// instead.
//
// Everything runs on the GL thread. All tables share the one connection of fw::SQLInstance.
//
// Typical use (behaviour store, mailbox):
//   fw::KVStorage2D mails("UserMailBox");
//   mails.set(mailId, 0, jsonText);
//   mails.set(mailId, 1, 3);             // an int field
//   for (auto it = mails.begin(day); it != mails.end(day); ++it) { it->first /*key1*/; it->second; }
//   if (!mails.save()) { /* still pending; retry later */ }
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qelCore/storage/SQLite.h"

namespace fw {

class KVStorage2D {
public:
    struct OptBlockKey {
        uint32_t key0;
        uint32_t key1;
        bool operator<(const OptBlockKey& o) const { return key0 != o.key0 ? key0 < o.key0 : key1 < o.key1; }
        bool operator==(const OptBlockKey& o) const { return key0 == o.key0 && key1 == o.key1; }
    };
    struct OptBlock {
        enum Kind : uint8_t { Write = 0, Delete = 1 };
        uint8_t kind = Write;
        std::string value;  // empty for a delete
    };
    using Row = std::map<uint32_t, std::string>;  // key1 -> value
    using Rows = std::map<uint32_t, Row>;         // key0 -> row
    using Pending = std::map<OptBlockKey, OptBlock>;
    using const_iterator = Row::const_iterator;

    // Opens the table on the process's save database (opened on first use).
    explicit KVStorage2D(const std::string& table);
    // The same on a given connection.
    KVStorage2D(const std::shared_ptr<SQLite>& db, const std::string& table);
    ~KVStorage2D();
    KVStorage2D(const KVStorage2D&) = delete;
    KVStorage2D& operator=(const KVStorage2D&) = delete;
    // The moved-from object is left empty (no rows, nothing pending, no connection).
    KVStorage2D(KVStorage2D&& other) noexcept;
    // Saves this object's own pending writes first, then takes other's.
    KVStorage2D& operator=(KVStorage2D&& other) noexcept;

    // True when the table is backed by an open database and its rows were loaded.
    bool isOpen() const { return open_; }
    const std::string& name() const { return name_; }

    // Writes (memory at once, the database on save()).
    void set(uint32_t key0, uint32_t key1, const std::string& value);
    void set(uint32_t key0, uint32_t key1, const char* value) {
        set(key0, key1, std::string(value ? value : ""));
    }
    void set(uint32_t key0, uint32_t key1, int value);
    void set(uint32_t key0, uint32_t key1, unsigned int value);
    void set(uint32_t key0, uint32_t key1, float value);
    void set(uint32_t key0, uint32_t key1, bool value);

    // Reads: true and out set when the pair exists; false and out untouched otherwise.
    bool get(uint32_t key0, uint32_t key1, std::string& out) const;
    bool get(uint32_t key0, uint32_t key1, int& out) const;
    bool get(uint32_t key0, uint32_t key1, unsigned int& out) const;
    bool get(uint32_t key0, uint32_t key1, float& out) const;
    bool get(uint32_t key0, uint32_t key1, bool& out) const;
    bool has(uint32_t key0, uint32_t key1) const;
    bool has(uint32_t key0) const { return rows_.count(key0) != 0; }

    // Removes one pair (false when absent; an emptied key0 stays as an empty row).
    bool remove(uint32_t key0, uint32_t key1);
    // Removes every pair of key0 (false when key0 is absent).
    bool remove(uint32_t key0);
    // Removes every pair; always true.
    bool removeAll();
    // Empties the database table at once (not at the next save), then memory and the pending writes.
    // False (nothing changed) when the database table could not be cleared; false too for a table that
    // is not backed by the database (its memory and pending writes are emptied all the same).
    bool reset();
    // Stores one row in memory and writes it to the database at once, outside any transaction. When the
    // write fails the row stays pending for the next save() and the result is false.
    bool import(uint32_t key0, uint32_t key1, const std::string& value);

    // Applies the pending writes in one transaction (see the top of this file). True when nothing was
    // pending or everything was committed.
    bool save();
    // Saves several tables in one transaction, so a store of many tables syncs the disk once: every table
    // open on one connection commits together (all of their writes reach the file or none does, and on a
    // failure each keeps its writes pending), the others are saved on their own. True when all of them
    // were saved. The same durability as save() of each, in fewer syncs.
    static bool saveTogether(const std::vector<KVStorage2D*>& tables);
    // Runs make() (which builds tables on the process's save database) inside one transaction, so the
    // tables it creates cost one commit; when that commit fails, the tables are built again without it.
    static void createTogether(const std::function<void()>& make);
    // The same for a store that writes its first rows as it starts: make() builds its tables and returns
    // those with changes pending, and the tables and those changes commit together in one transaction
    // (all of it reaches the file or none does). When that fails, everything is rolled back, the tables
    // of that run drop their changes, make() runs again without the transaction (it must build its tables
    // anew each time) and its tables are saved with saveTogether (on a failure there the changes stay
    // pending). True when everything was committed.
    static bool createAndSaveTogether(const std::function<std::vector<KVStorage2D*>()>& make);
    // With write-behind on, createAndSaveTogether hands its commit to SQLite::commitBehind instead of
    // waiting for the disk: the next use of the database waits for it, and when it failed (it was rolled
    // back, tables and rows) the tables take their changes back as pending (under any newer ones) and
    // make themselves again at their next save. Off by default; the game switches it on at launch.
    static void setWriteBehind(bool on);
    static bool isWriteBehind();
    size_t pendingCount() const { return pending_.size(); }
    const Pending& pending() const { return pending_; }

    // The (key1, value) pairs of one key0 in ascending key1 order; an absent key0 gives an empty range.
    const_iterator begin(uint32_t key0) const;
    const_iterator end(uint32_t key0) const;
    // All rows, for walking every key0.
    const Rows& rows() const { return rows_; }

    // Text forms of the typed values (what set() stores).
    static std::string toText(int v);
    static std::string toText(unsigned int v);
    static std::string toText(float v);
    static std::string toText(bool v) { return v ? "1" : "0"; }

private:
    void openTable();
    bool tableCreateIf();
    bool load();
    void queue(uint32_t key0, uint32_t key1, uint8_t kind, const std::string& value);
    bool applyPending();

    std::string name_;
    std::shared_ptr<SQLite> db_;
    Rows rows_;
    Pending pending_;
    bool open_ = false;
    bool remake_ = false;  // a commit written behind failed: the table is made again at the next save
    // Where this object lives, for a commit written behind that reports after a move or the end.
    std::shared_ptr<KVStorage2D*> self_ = std::make_shared<KVStorage2D*>(this);
    static const Row kEmptyRow;
};

}  // namespace fw
