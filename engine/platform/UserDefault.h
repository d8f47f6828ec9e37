#pragma once
// The typed key/value settings store, persisted in the writable path.
// Values keep their type (bool, int, float, double, string); a getter of another type converts
// where that is meaningful (a stored bool reads as int 0 or 1, a number as its text).
// flush() writes the whole store by atomic replace, so a crash never leaves a half-written file.
//
// The file is text: a header line, one "type<TAB>key<TAB>value" line per key (escaped), and an end
// marker "# end <bytes> <crc32>" that gives the length and the CRC-32 of everything before it. It is
// read by streaming, at most sizeLimit() bytes. A file that is damaged (a bad line, a missing or wrong
// end marker, cut short, larger than the limit) is kept beside the store as "<file>.damaged", a clear
// error is logged, and every key that could be read is used; the next flush writes a whole store again.
// Older files (header "# settings v1", or none) have no end marker and are read as before.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

class UserDefault {
public:
    static UserDefault& getInstance();

    bool getBoolForKey(const std::string& key, bool def = false) const;
    int getIntegerForKey(const std::string& key, int def = 0) const;
    float getFloatForKey(const std::string& key, float def = 0.f) const;
    double getDoubleForKey(const std::string& key, double def = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& def = std::string()) const;

    void setBoolForKey(const std::string& key, bool v);
    void setIntegerForKey(const std::string& key, int v);
    void setFloatForKey(const std::string& key, float v);
    void setDoubleForKey(const std::string& key, double v);
    void setStringForKey(const std::string& key, const std::string& v);

    bool hasKey(const std::string& key) const;
    void deleteValueForKey(const std::string& key);

    // Writes the store if anything changed since the last write; false when the write failed
    // (the changes stay pending and the old file stays as it was). With write-behind on, see below.
    bool flush();
    // flush() when something changed and the store has a file; the director calls it at the end of
    // every tick and the application when it goes to the background, so callers need not flush.
    bool flushIfDirty();
    bool isDirty() const { return dirty_; }
    // flush() that writes on the caller's thread also with write-behind on: when it answers true the
    // changes are on disk. For saves that something outside the process is told about right after.
    bool flushDurable();

    // Write-behind: flush() and flushIfDirty() hand the store's text to a writer thread instead of
    // writing it on the caller's thread, so no frame waits on the disk. The thread writes the newest text
    // it was handed, by the same atomic replace (saves of several steps coalesce into one write); flush()
    // then returns false only when the write before failed. Batches and flushDurable() still write on the
    // caller's thread, after the write in progress. A failed write makes its changes pending
    // again (the next flush hands them on). reload(), setFilePath(), detach() and switching write-behind
    // off wait for the thread. Off by default; the game switches it on at launch.
    void setWriteBehind(bool on);
    bool isWriteBehind() const { return writeBehind_; }
    // Waits until the writer thread wrote what it was handed; false when a write failed (the changes
    // are then pending again and the next flush writes them).
    bool waitForWrites();

    // Groups changes into one write: while a batch is open, flush() and flushIfDirty() write nothing
    // (and answer true); closing the outermost batch writes once, so the changes made inside it reach
    // the file together or not at all. endBatch() answers that write (true when nested or unchanged);
    // it is durable when it returns, with write-behind on too.
    void beginBatch() { ++batchDepth_; }
    bool endBatch();
    bool inBatch() const { return batchDepth_ > 0; }
    // A batch for a scope; commit() closes it early and answers the write.
    class Batch {
    public:
        Batch() : ud_(&UserDefault::getInstance()) { ud_->beginBatch(); }
        ~Batch() { commit(); }
        bool commit() {
            if (!ud_) return ok_;
            UserDefault* ud = ud_;
            ud_ = nullptr;
            ok_ = ud->endBatch();
            return ok_;
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        UserDefault* ud_;
        bool ok_ = true;
    };

    // The file: "<writable path>/UserDefault.txt" unless set. Setting a path (re)loads from it.
    void setFilePath(const std::string& path);
    const std::string& getFilePath() const { return path_; }
    // Drops everything in memory and reads the file again (tests, reload on demand).
    void reload();
    // Drops everything in memory and forgets the file without reading anything; the next use loads
    // from the default file again. Unsaved changes are dropped.
    void detach();

    // The largest store file that is read, and written: a store whose text would be larger is not
    // written (flush() fails, the old file stays), since it could not be read back whole.
    static constexpr size_t kDefaultSizeLimit = size_t(16) << 20;
    void setSizeLimit(size_t bytes) { sizeLimit_ = bytes; }
    size_t sizeLimit() const { return sizeLimit_; }

    // The on-disk text of the store (see the top of this file).
    std::string serialize() const;
    // Reads the keys of a store text into memory (on top of what is there); false when the text is
    // damaged (the keys that could be read are kept all the same).
    bool parse(const std::string& text);

private:
    class Reader;
    class Writer;
    UserDefault();
    ~UserDefault();
    // Marks the changes pending again when a handed-off write failed.
    void takeWriteFailure();
    void ensureLoaded() const;
    void load();
    void keepDamagedFile(const std::string& why);
    void trimToLimit();
    using Value = std::variant<bool, int, float, double, std::string>;
    static std::string lineOf(const std::string& key, const Value& v);
    void put(const std::string& key, Value v);
    const Value* find(const std::string& key) const;

    bool writeNow(bool durable);

    mutable bool loaded_ = false;
    bool dirty_ = false;
    int batchDepth_ = 0;
    std::string path_;
    size_t sizeLimit_ = kDefaultSizeLimit;
    mutable std::map<std::string, Value> values_;
    bool writeBehind_ = false;
    std::unique_ptr<Writer> writer_;  // made when write-behind is first switched on
};

}  // namespace engine
