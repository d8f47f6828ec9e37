/*
 * Resolves names against the search paths, reads whole files through the current delegate and
 * replaces files by way of a temporary one. A read first turns the name into a full path, then
 * takes its own shared reference to the delegate and calls it with no lock held. The paths and the
 * delegate share one mutex, which is held just long enough to copy or swap them, and each change
 * also raises the version counter. Writes and copies both run through Replacement, whose begin,
 * append and commit must be called in that order.
 */
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/platform/FileOps.h"

namespace engine {
namespace {

// The delegate used when none is set. It goes to readRawFile, not getDataFromFile, which would
// call the delegate again without end.
class PlainFileReader : public FileReadDelegate {
public:
    bool readFile(const std::string& fullPath, Bytes& out) override { return FileUtils::readRawFile(fullPath, out); }
};

bool isAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

// An empty path stays empty: turning it into "/" would make an unset writable path mean the root
// folder.
std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p.push_back('/');
    return p;
}

// stat follows links, so a link to a regular file counts, while a folder of that name does not and
// the search goes on.
bool regularFileExists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int openRegularFile(const std::string& path, uint64_t* size, bool logMissing) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before its type can
    // be checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (logMissing) logError("FileUtils: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return -1;
    }
    struct stat st;
    // The type is checked on the open descriptor, not on the path, so the answer and the size
    // belong to the very file that will be read, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        GD_FAIL("FileUtils: %s is not a regular file", path.c_str());
        return -1;
    }
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() { reset(); }

void FileUtils::reset() {
    // Locals are destroyed in reverse order, so declaring this before the guard makes it outlive
    // the lock. A delegate whose destructor calls back into FileUtils would otherwise deadlock on
    // m_, which is not recursive.
    std::shared_ptr<FileReadDelegate> old;  // released after the lock
    std::lock_guard<std::mutex> l(m_);
    searchPaths_.clear();
    writablePath_.clear();
    old = std::move(delegate_);
    delegate_ = std::make_shared<PlainFileReader>();
    ++pathsVersion_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    // The new list is built before locking, so readers wait only for the move.
    std::vector<std::string> fresh;
    for (const auto& p : paths) fresh.push_back(withSlash(p));
    std::lock_guard<std::mutex> l(m_);
    searchPaths_ = std::move(fresh);
    ++pathsVersion_;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string p = withSlash(path);
    std::lock_guard<std::mutex> l(m_);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), p);
    else
        searchPaths_.push_back(p);
    ++pathsVersion_;
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> l(m_);
    return searchPaths_;
}

void FileUtils::setWritablePath(const std::string& path) {
    // The inner scope ends the lock before the folder is made, so lookups on other threads do not
    // wait for the disk.
    const std::string p = withSlash(path);
    {
        std::lock_guard<std::mutex> l(m_);
        writablePath_ = p;
        ++pathsVersion_;
    }
    if (!p.empty()) createDirectory(p);
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> l(m_);
    return writablePath_;
}

// Hands out a shared reference, not a raw pointer: setDelegate on another thread may drop the
// member's reference while a read is still running.
std::shared_ptr<FileReadDelegate> FileUtils::delegate() const {
    std::lock_guard<std::mutex> l(m_);
    return delegate_;
}

FileReadDelegate* FileUtils::getDelegate() const { return delegate().get(); }

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return std::string();
    if (isAbsolute(filename)) return regularFileExists(filename) ? filename : std::string();
    // Copies of both settings are taken under one lock, so they belong together, and the disk
    // checks below run unlocked.
    std::vector<std::string> searchPaths;
    std::string writablePath;
    {
        std::lock_guard<std::mutex> l(m_);
        searchPaths = searchPaths_;
        writablePath = writablePath_;
    }
    // The first match wins: with "hd/" before "sd/", "a.png" gives "hd/a.png" if that file exists,
    // else "sd/a.png" is tried.
    for (const auto& sp : searchPaths) {
        std::string full = sp + filename;
        if (regularFileExists(full)) return full;
    }
    if (!writablePath.empty()) {
        std::string full = writablePath + filename;
        if (regularFileExists(full)) return full;
    }
    // The name is tried against the current folder only when no search path is set; otherwise a
    // stray file there could be picked up by accident.
    if (searchPaths.empty() && regularFileExists(filename)) return filename;
    return std::string();
}

bool FileUtils::isFileExist(const std::string& filename) const {
    // The delegate is asked only about names that did not resolve, the same order as in
    // getDataFromFile, so both agree on where a name is looked for.
    return !fullPathForFilename(filename).empty() || (!filename.empty() && delegate()->existsUnresolved(filename));
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes each prefix in turn, parents first. For "/a/b" the prefixes are "" (skipped), "/a" and
// "/a/b"; a final '/' only repeats the last folder, which exists by then.
bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::string cur;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        cur = path.substr(0, j);
        if (!cur.empty() && !isDirectoryExist(cur)) {
            // EEXIST is accepted because another thread or process may create the folder between
            // the check and mkdir.
            if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) {
                return GD_FAIL("FileUtils: cannot create folder %s: %s", cur.c_str(), std::strerror(errno));
            }
        }
        i = j + 1;
    }
    return true;
}

bool FileUtils::removeFile(const std::string& path) const { return ::unlink(path.c_str()) == 0; }

bool FileUtils::readRawFile(const std::string& fullPath, Bytes& out) {
    out.clear();
    // Only regular files are read: a folder "opens" with a huge size, and a FIFO would block the open.
    uint64_t size = 0;
    const int fd = openRegularFile(fullPath, &size, false);
    if (fd < 0) return false;
    bool ok = true;
    out.resize(static_cast<size_t>(size));
    size_t got = 0;
    // read may return less than asked, so it repeats until the size taken at opening is reached.
    // An empty file skips the loop and succeeds with empty output; bytes added after opening are
    // not read.
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // End of file here means that the file shrank after its size was taken. That fails,
            // and the partial data is cleared below so no caller sees half a file.
            ok = n == 0 ? got == out.size() : false;
            break;
        }
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

bool FileUtils::getDataFromFile(const std::string& filename, Bytes& out) const {
    out.clear();
    std::string full = fullPathForFilename(filename);
    const std::shared_ptr<FileReadDelegate> reader = delegate();  // kept alive through the read
    // An unresolved name gets a second chance with the delegate, except the empty name, which
    // fails at once.
    if (full.empty()) return !filename.empty() && reader->readUnresolved(filename, out);
    return reader->readFile(full, out);
}

Bytes FileUtils::getDataFromFile(const std::string& filename) const {
    Bytes b;
    getDataFromFile(filename, b);
    return b;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    Bytes b;
    // A failed read and an empty file both give "", so a caller that must tell them apart uses the
    // overload with a bool result.
    if (!getDataFromFile(filename, b)) return std::string();
    return std::string(b.begin(), b.end());
}

namespace {

// One atomic replace of `path`: a temporary file beside it is written, synced, closed and renamed over
// it, then the folder is synced so the rename lasts too. Every step goes through fileOps(). Dropped
// unfinished, the temporary file is closed and removed and `path` is as it was.
class Replacement {
public:
    // The temporary file sits in the target's own folder because rename cannot move a file across
    // file systems.
    explicit Replacement(const std::string& path) : path_(path), tmp_(path + ".tmp") {}
    ~Replacement() { abandon(); }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    bool begin() {
        // O_TRUNC empties a temporary file left by an interrupted run, so its old bytes cannot end
        // up behind the new ones.
        fd_ = fileOps().open(tmp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            logError("write %s failed: %s", tmp_.c_str(), std::strerror(errno));
            return false;
        }
        // Set only after a successful open, so that cleanup does not unlink a file this object
        // never opened.
        opened_ = true;
        return true;
    }

    // Writes the whole block, going on after short writes: if 4096 of 10000 bytes are taken, the
    // next call starts at byte 4096 with 5904 left. Size 0 succeeds without a write.
    bool append(const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        while (size > 0) {
            const ssize_t w = fileOps().write(fd_, p, size);
            if (w < 0 && errno == EINTR) continue;
            // A result of 0 counts as failure, since retrying it could loop for ever; errno is not
            // set then, hence the separate text.
            if (w <= 0) {
                logError("write %s failed: %s", tmp_.c_str(), w < 0 ? std::strerror(errno) : "nothing written");
                return false;
            }
            p += w;
            size -= static_cast<size_t>(w);
        }
        return true;
    }

    bool commit() {
        FileOps& ops = fileOps();
        // The data reaches the disk before the new name does; the descriptor is closed also when the
        // sync fails.
        const bool synced = ops.fsync(fd_) == 0;
        // Saved at once, because close may overwrite errno before the message is built.
        const int syncErr = errno;
        const bool closed = ops.close(fd_) == 0;
        // Cleared even when close failed: the number may already belong to another file, and
        // abandon() must not close it again.
        fd_ = -1;
        if (!synced || !closed) {
            logError("flush %s failed: %s", tmp_.c_str(), std::strerror(synced ? errno : syncErr));
            return false;
        }
        if (ops.rename(tmp_.c_str(), path_.c_str()) != 0) {
            logError("rename %s failed: %s", tmp_.c_str(), std::strerror(errno));
            return false;
        }
        // From here the temporary name no longer exists, so abandon() leaves it alone; after an
        // earlier failure it removes the file.
        renamed_ = true;
        // Make the rename itself durable. The new file is in place either way, so a folder that cannot
        // be synced (some file systems refuse) is only a warning.
        const size_t slash = path_.find_last_of('/');
        // The slash is kept, so "/a" gives "/" and not an empty name: "save/a.dat" gives "save/",
        // and a bare "a.dat" gives ".".
        const std::string dir = slash == std::string::npos ? std::string(".") : path_.substr(0, slash + 1);
        const int dfd = ops.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (dfd < 0 || ops.fsync(dfd) != 0) logWarning("sync of folder %s failed: %s", dir.c_str(), std::strerror(errno));
        if (dfd >= 0) ops.close(dfd);
        return true;
    }

private:
    void abandon() {
        if (fd_ >= 0) fileOps().close(fd_);
        fd_ = -1;
        if (opened_ && !renamed_) fileOps().unlink(tmp_.c_str());
        opened_ = false;
    }

    std::string path_, tmp_;
    int fd_ = -1;
    bool opened_ = false;
    bool renamed_ = false;
};

}  // namespace

bool atomicWriteFile(const std::string& path, const void* data, size_t size) {
    Replacement r(path);
    // `&&` stops at the first failed step, and the destructor then cleans up.
    return r.begin() && r.append(data, size) && r.commit();
}

bool atomicCopyFile(const std::string& from, const std::string& to) {
    // The source is opened first, so a missing one leaves no temporary file behind.
    const int in = openRegularFile(from, nullptr, true);
    if (in < 0) return false;
    Replacement r(to);
    bool ok = r.begin();
    std::vector<uint8_t> buf(64 * 1024);
    while (ok) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            logError("FileUtils: reading %s failed: %s", from.c_str(), std::strerror(errno));
            ok = false;
        }
        // Ends on both end of file and error; `ok` tells them apart, and only a copy that reached
        // the end is committed.
        if (n <= 0) break;
        ok = r.append(buf.data(), static_cast<size_t>(n));
    }
    ::close(in);
    return ok && r.commit();
}

bool FileUtils::writeDataToFile(const Bytes& data, const std::string& fullPath) const {
    return atomicWriteFile(fullPath, data.data(), data.size());
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
    return atomicWriteFile(fullPath, text.data(), text.size());
}

// The plain reader stands in for null, so delegate_ is not left empty and reads can call it
// unchecked.
void FileUtils::setDelegate(std::unique_ptr<FileReadDelegate> delegate) {
    std::shared_ptr<FileReadDelegate> fresh =
        delegate ? std::shared_ptr<FileReadDelegate>(std::move(delegate)) : std::make_shared<PlainFileReader>();
    std::shared_ptr<FileReadDelegate> old;  // released after the lock, or by the last read that holds it
    std::lock_guard<std::mutex> l(m_);
    old = std::move(delegate_);
    delegate_ = std::move(fresh);
    ++pathsVersion_;
}

}  // namespace engine
