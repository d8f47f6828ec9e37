#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

class PlainFileReader : public FileReadDelegate {
public:
    bool readFile(const std::string& fullPath, Bytes& out) override { return FileUtils::readRawFile(fullPath, out); }
};

bool isAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p.push_back('/');
    return p;
}

bool regularFileExists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() { reset(); }

void FileUtils::reset() {
    searchPaths_.clear();
    writablePath_.clear();
    delegate_ = std::make_unique<PlainFileReader>();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const auto& p : paths) searchPaths_.push_back(withSlash(p));
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string p = withSlash(path);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), p);
    else
        searchPaths_.push_back(p);
}

void FileUtils::setWritablePath(const std::string& path) {
    writablePath_ = withSlash(path);
    if (!writablePath_.empty()) createDirectory(writablePath_);
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return std::string();
    if (isAbsolute(filename)) return regularFileExists(filename) ? filename : std::string();
    for (const auto& sp : searchPaths_) {
        std::string full = sp + filename;
        if (regularFileExists(full)) return full;
    }
    if (!writablePath_.empty()) {
        std::string full = writablePath_ + filename;
        if (regularFileExists(full)) return full;
    }
    if (searchPaths_.empty() && regularFileExists(filename)) return filename;
    return std::string();
}

bool FileUtils::isFileExist(const std::string& filename) const {
    return !fullPathForFilename(filename).empty() || (!filename.empty() && delegate_->existsUnresolved(filename));
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::string cur;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        cur = path.substr(0, j);
        if (!cur.empty() && !isDirectoryExist(cur)) {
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
    FILE* f = std::fopen(fullPath.c_str(), "rb");
    if (!f) return false;
    // A folder opens too, and its "size" is huge: only regular files are read.
    struct stat st;
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return GD_FAIL("FileUtils: %s is not a regular file", fullPath.c_str());
    }
    bool ok = true;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long n = std::ftell(f);
        if (n < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
            ok = false;
        } else {
            out.resize(static_cast<size_t>(n));
            if (n > 0 && std::fread(out.data(), 1, out.size(), f) != out.size()) ok = false;
        }
    } else {
        ok = false;
    }
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

bool FileUtils::getDataFromFile(const std::string& filename, Bytes& out) const {
    out.clear();
    std::string full = fullPathForFilename(filename);
    if (full.empty()) return !filename.empty() && delegate_->readUnresolved(filename, out);
    return delegate_->readFile(full, out);
}

Bytes FileUtils::getDataFromFile(const std::string& filename) const {
    Bytes b;
    getDataFromFile(filename, b);
    return b;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    Bytes b;
    if (!getDataFromFile(filename, b)) return std::string();
    return std::string(b.begin(), b.end());
}

bool atomicWriteFile(const std::string& path, const void* data, size_t size) {
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    GD_FAIL_IF(fd < 0, "write %s failed: %s", tmp.c_str(), std::strerror(errno));
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t left = size;
    while (left > 0) {
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            logError("write %s failed: %s", tmp.c_str(), std::strerror(errno));
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    // The descriptor is closed also when the sync fails.
    const bool synced = ::fsync(fd) == 0;
    const int syncErr = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        logError("flush %s failed: %s", tmp.c_str(), std::strerror(synced ? errno : syncErr));
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        logError("rename %s failed: %s", tmp.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable (best effort: some file systems refuse to sync folders).
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool FileUtils::writeDataToFile(const Bytes& data, const std::string& fullPath) const {
    return atomicWriteFile(fullPath, data.data(), data.size());
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
    return atomicWriteFile(fullPath, text.data(), text.size());
}

void FileUtils::setDelegate(std::unique_ptr<FileReadDelegate> delegate) {
    delegate_ = delegate ? std::move(delegate) : std::make_unique<PlainFileReader>();
}

}  // namespace engine
