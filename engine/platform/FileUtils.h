#pragma once
// Files: search paths, the writable path, whole-file reads and writes.
// Reads go through one replaceable delegate, so a game can plug in its own file layer
// (for example enciphered resources) without touching callers.
// Lookups and reads may run on any thread (the image loader reads pictures on its own) while the main
// thread changes the paths or the delegate: each call sees one consistent set, and a delegate that is
// replaced stays alive until the reads that took it have ended.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

using Bytes = std::vector<uint8_t>;

// What FileUtils calls to read a resolved file. The default reads the file as it is on disk.
class FileReadDelegate {
public:
    virtual ~FileReadDelegate() = default;
    // Reads the whole file at fullPath into out; false when it cannot be read.
    virtual bool readFile(const std::string& fullPath, Bytes& out) = 0;
    // Called for a name that no search path resolves to a file (for example a resource that ships only
    // as pieces the delegate knows how to rebuild). The default knows nothing of such names.
    virtual bool readUnresolved(const std::string& filename, Bytes& out) { return false; }
    virtual bool existsUnresolved(const std::string& filename) { return false; }
};

class FileUtils {
public:
    static FileUtils& getInstance();

    // Search paths are tried in order for relative names; absolute names are used as they are.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // The folder for saves and settings; it always ends in '/'. Created when set.
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;

    // The full path of a file by the search paths (the writable path is searched last), or "" if none.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;
    bool createDirectory(const std::string& path) const;  // with parents
    bool removeFile(const std::string& path) const;

    // Whole-file reads through the delegate; empty with a false result when missing.
    bool getDataFromFile(const std::string& filename, Bytes& out) const;
    Bytes getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;

    // Reads a file exactly as it is on disk, bypassing the delegate (full path).
    static bool readRawFile(const std::string& fullPath, Bytes& out);

    // Writes replace the file atomically: a temporary file is written, flushed and renamed.
    bool writeDataToFile(const Bytes& data, const std::string& fullPath) const;
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;

    // Replaces the reader (nullptr restores the plain one). FileUtils takes ownership.
    void setDelegate(std::unique_ptr<FileReadDelegate> delegate);
    FileReadDelegate* getDelegate() const;

    // Restores search paths, writable path and delegate to a fresh state (tests).
    void reset();

    // Goes up whenever the search paths, the writable path or the delegate change: a caller that keeps
    // names it resolved keeps them while this stays the same.
    uint64_t pathsVersion() const { return pathsVersion_.load(std::memory_order_acquire); }

private:
    FileUtils();
    std::shared_ptr<FileReadDelegate> delegate() const;

    mutable std::mutex m_;  // guards the three below
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    std::shared_ptr<FileReadDelegate> delegate_;
    std::atomic<uint64_t> pathsVersion_{1};
};

// Writes data to path by atomic replace: a temporary file beside it is written and synced, renamed over
// it, and the folder is synced (each step through fileOps(), see FileOps.h). On any failure path is as
// it was and the result is false. Shared by the settings store.
bool atomicWriteFile(const std::string& path, const void* data, size_t size);
// Copies the file `from` to `to` the same way, streaming: the file is never held whole in memory.
bool atomicCopyFile(const std::string& from, const std::string& to);
// Opens a regular file for reading without blocking (a FIFO, a device or a folder is refused with a
// logged error); sets *size when given. -1 when it cannot be opened (logged only when logMissing).
int openRegularFile(const std::string& path, uint64_t* size = nullptr, bool logMissing = false);

}  // namespace engine
