#include "engine/platform/UserDefault.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/ParseInt.h"
#include "engine/platform/FileOps.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

std::string escape(const std::string& s) {
    std::string o;
    o.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\\': o += "\\\\"; break;
            case '\t': o += "\\t"; break;
            case '\n': o += "\\n"; break;
            case '\r': o += "\\r"; break;
            default: o.push_back(c);
        }
    }
    return o;
}

bool unescape(const std::string& s, std::string& o) {
    o.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c != '\\') {
            o.push_back(c);
            continue;
        }
        if (++i >= s.size()) return false;
        switch (s[i]) {
            case '\\': o.push_back('\\'); break;
            case 't': o.push_back('\t'); break;
            case 'n': o.push_back('\n'); break;
            case 'r': o.push_back('\r'); break;
            default: return false;
        }
    }
    return true;
}

// Numbers of any type as an int without undefined conversions: clamped, NaN as 0.
int toIntClamped(double d) {
    if (!(d == d)) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

std::string formatDouble(double d, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, d);
    return buf;
}

}  // namespace

// The writer thread of write-behind: one job slot (a newer text replaces one not yet started), written
// by atomic replace off the caller's thread.
class UserDefault::Writer {
public:
    Writer() : thread_([this] { run(); }) {}
    ~Writer() {
        {
            std::lock_guard<std::mutex> l(m_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();  // what was handed is written first
    }
    void hand(std::string path, std::string text) {
        {
            std::lock_guard<std::mutex> l(m_);
            path_ = std::move(path);
            text_ = std::move(text);
            hasJob_ = true;
        }
        wake_.notify_one();
    }
    // Waits for the slot and the write in progress; false when a write failed since the last call.
    bool wait() {
        std::unique_lock<std::mutex> l(m_);
        idle_.wait(l, [this] { return !hasJob_ && !busy_; });
        return takeFailedLocked();
    }
    // Drops a text not yet started (the caller writes a newer one itself) and waits for the write in
    // progress; false when a write failed since the last call or a text was dropped (its changes are not
    // on disk: the caller writes them).
    bool dropAndWait() {
        std::unique_lock<std::mutex> l(m_);
        const bool dropped = hasJob_;
        hasJob_ = false;
        path_.clear();
        text_.clear();
        idle_.wait(l, [this] { return !busy_; });
        return takeFailedLocked() && !dropped;
    }
    // False (once) when a write failed since the last call; does not wait.
    bool poll() {
        std::lock_guard<std::mutex> l(m_);
        return takeFailedLocked();
    }

private:
    bool takeFailedLocked() {
        const bool ok = !failed_;
        failed_ = false;
        return ok;
    }
    void run() {
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            wake_.wait(l, [this] { return hasJob_ || stop_; });
            if (!hasJob_) return;
            std::string path = std::move(path_), text = std::move(text_);
            hasJob_ = false;
            busy_ = true;
            l.unlock();
            const bool ok = atomicWriteFile(path, text.data(), text.size());
            l.lock();
            busy_ = false;
            if (!ok) failed_ = true;
            idle_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable wake_, idle_;
    std::string path_, text_;
    bool hasJob_ = false, busy_ = false, failed_ = false, stop_ = false;
    std::thread thread_;
};

UserDefault::UserDefault() = default;
UserDefault::~UserDefault() = default;

UserDefault& UserDefault::getInstance() {
    static UserDefault instance;
    return instance;
}

void UserDefault::setWriteBehind(bool on) {
    if (!on) waitForWrites();
    writeBehind_ = on;
    if (on && !writer_) writer_ = std::make_unique<Writer>();
}

bool UserDefault::waitForWrites() {
    if (!writer_ || writer_->wait()) return true;
    if (loaded_) dirty_ = true;
    return false;
}

void UserDefault::takeWriteFailure() {
    if (writer_ && !writer_->poll() && loaded_) dirty_ = true;
}

void UserDefault::setFilePath(const std::string& path) {
    waitForWrites();
    path_ = path;
    reload();
}

void UserDefault::reload() {
    waitForWrites();
    values_.clear();
    dirty_ = false;
    loaded_ = false;
    ensureLoaded();
}

void UserDefault::detach() {
    waitForWrites();
    path_.clear();
    values_.clear();
    dirty_ = false;
    loaded_ = false;
}

namespace {

constexpr const char* kHeader = "# settings v2";
constexpr const char* kEndPrefix = "# end ";

std::string endMarker(uint64_t bytes, uint32_t crc) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%llu %08x", kEndPrefix, static_cast<unsigned long long>(bytes), crc);
    return buf;
}

uint32_t crcOf(uint32_t crc, const char* p, size_t n) {
    // zlib takes the length as uInt: feed large texts in pieces.
    while (n > 0) {
        const uInt piece = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
        crc = static_cast<uint32_t>(::crc32(crc, reinterpret_cast<const Bytef*>(p), piece));
        p += piece;
        n -= piece;
    }
    return crc;
}

}  // namespace

// Reads store text line by line as it arrives (the file is never held whole) and checks its end marker.
class UserDefault::Reader {
public:
    explicit Reader(std::map<std::string, Value>& values) : values_(values) {}

    void feed(const char* p, size_t n) {
        while (n > 0) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', n));
            if (!nl) {
                partial_.append(p, n);
                return;
            }
            partial_.append(p, static_cast<size_t>(nl - p));
            line(partial_);
            partial_.clear();
            n -= static_cast<size_t>(nl - p) + 1;
            p = nl + 1;
        }
    }

    // The input ended; `cut` when it was cut at the size limit. False when the text was damaged.
    bool finish(bool cut, size_t limit) {
        if (!partial_.empty() && lineNo_ == 0 && std::strncmp(kHeader, partial_.c_str(), partial_.size()) == 0 &&
            partial_.size() <= std::strlen(kHeader)) {
            damage("it is cut short in its first line");
            partial_.clear();
        }
        if (!partial_.empty()) {
            // Our writer ends every line: an unended line of a checked file was cut and its value may be
            // cut too. Older files may end without a newline.
            if (version_ == 2 || cut)
                damage("its last line is cut short");
            else
                line(partial_);
            partial_.clear();
        }
        if (cut) damage("it is larger than the limit of " + std::to_string(limit) + " bytes");
        if (version_ == 2 && !ended_) damage("it ends before its end marker");
        return why_.empty();
    }
    const std::string& why() const { return why_; }

private:
    void damage(const std::string& why) {
        if (why_.empty()) why_ = why;
    }

    void line(const std::string& l) {
        ++lineNo_;
        if (ended_) {
            damage("there is more after its end marker");
            return;
        }
        if (lineNo_ == 1) version_ = l == kHeader ? 2 : 1;
        if (version_ == 2 && l.compare(0, std::strlen(kEndPrefix), kEndPrefix) == 0) {
            if (l != endMarker(bytes_, crc_)) damage("its end marker does not match what comes before it");
            ended_ = true;
            return;
        }
        crc_ = crcOf(crcOf(crc_, l.data(), l.size()), "\n", 1);
        bytes_ += l.size() + 1;
        if (!readLine(l)) damage("line " + std::to_string(lineNo_) + " cannot be read");
    }

    // One "type<TAB>key<TAB>value" line (comments and empty lines are skipped); false when damaged.
    bool readLine(const std::string& line) {
        if (line.empty() || line[0] == '#') return true;
        const size_t a = line.find('\t');
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        std::string key, val;
        if (a != 1 || b == std::string::npos || !unescape(line.substr(a + 1, b - a - 1), key)) return false;
        const std::string raw = line.substr(b + 1);
        switch (line[0]) {
            case 'b': values_[key] = raw == "1"; return true;
            case 'i': {
                values_[key] = leadingInt(raw);
                return true;
            }
            case 'f': values_[key] = std::strtof(raw.c_str(), nullptr); return true;
            case 'd': values_[key] = std::strtod(raw.c_str(), nullptr); return true;
            case 's':
                if (!unescape(raw, val)) return false;
                values_[key] = val;
                return true;
            default: return false;
        }
    }

    std::map<std::string, Value>& values_;
    std::string partial_;
    std::string why_;
    size_t lineNo_ = 0;
    int version_ = 1;  // 2: the file has the header of a checked store and must end in its marker
    bool ended_ = false;
    uint32_t crc_ = 0;
    uint64_t bytes_ = 0;
};

void UserDefault::ensureLoaded() const {
    if (loaded_) return;
    loaded_ = true;
    auto* self = const_cast<UserDefault*>(this);
    if (self->path_.empty()) {
        const std::string& w = FileUtils::getInstance().getWritablePath();
        if (w.empty()) return;  // nowhere to persist yet: memory only
        self->path_ = w + "UserDefault.txt";
    }
    self->load();
}

void UserDefault::load() {
    uint64_t size = 0;
    const int fd = openRegularFile(path_, &size, false);
    if (fd < 0) {
        if (errno == ENOENT) return;  // first run
        // There is a store but it cannot be read: keep it before the next write replaces it.
        keepDamagedFile(std::string("it cannot be read: ") + std::strerror(errno));
        return;
    }
    Reader reader(values_);
    std::vector<char> buf(64 * 1024);
    uint64_t left = sizeLimit_;
    bool cut = false;
    for (;;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(buf.size(), left));
        // At the limit: one byte more says whether the file goes on.
        const ssize_t n = ::read(fd, buf.data(), want ? want : 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            logError("UserDefault: reading %s failed: %s", path_.c_str(), std::strerror(errno));
            cut = true;
            break;
        }
        if (n == 0) break;
        if (want == 0) {
            cut = true;
            break;
        }
        reader.feed(buf.data(), static_cast<size_t>(n));
        left -= static_cast<uint64_t>(n);
    }
    ::close(fd);
    if (reader.finish(cut, sizeLimit_)) return;
    // Read to the limit, the keys may take more once written again (numbers get their full digits):
    // keep what can be written, so the store can be saved from now on.
    if (cut) trimToLimit();
    keepDamagedFile(reader.why());
}

void UserDefault::keepDamagedFile(const std::string& why) {
    // A hard link keeps the damaged file at no cost (the next write replaces the store by rename, so
    // the link keeps the old contents); where links are refused, a streamed copy.
    const std::string copy = path_ + ".damaged";
    FileOps& ops = fileOps();
    ops.unlink(copy.c_str());
    const bool kept = ops.link(path_.c_str(), copy.c_str()) == 0 || atomicCopyFile(path_, copy);
    if (!kept) {
        logError("UserDefault: %s is damaged (%s) and cannot be kept aside; the %zu keys that could be read are used",
                 path_.c_str(), why.c_str(), values_.size());
        return;
    }
    // The next flush writes a whole store of what could be read.
    dirty_ = true;
    logError("UserDefault: %s is damaged (%s); it is kept as %s and the %zu keys that could be read are used",
             path_.c_str(), why.c_str(), copy.c_str(), values_.size());
}

std::string UserDefault::lineOf(const std::string& key, const Value& v) {
    char t = 's';
    std::string val;
    switch (v.index()) {
        case 0: t = 'b'; val = std::get<bool>(v) ? "1" : "0"; break;
        case 1: t = 'i'; val = std::to_string(std::get<int>(v)); break;
        case 2: t = 'f'; val = formatDouble(std::get<float>(v), 9); break;
        case 3: t = 'd'; val = formatDouble(std::get<double>(v), 17); break;
        default: val = escape(std::get<std::string>(v)); break;
    }
    std::string line(1, t);
    line.push_back('\t');
    line += escape(key);
    line.push_back('\t');
    line += val;
    line.push_back('\n');
    return line;
}

std::string UserDefault::serialize() const {
    ensureLoaded();
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [k, v] : values_) out += lineOf(k, v);
    out += endMarker(out.size(), crcOf(0, out.data(), out.size()));
    out.push_back('\n');
    return out;
}

void UserDefault::trimToLimit() {
    // What a store of these keys takes when written: the header, their lines, the end marker.
    size_t size = std::strlen(kHeader) + 1 + endMarker(sizeLimit_, 0).size() + 1;
    auto it = values_.begin();
    for (; it != values_.end(); ++it) {
        size += lineOf(it->first, it->second).size();
        if (size > sizeLimit_) break;
    }
    if (it == values_.end()) return;
    logError("UserDefault: %zu keys of %s are left out so that the store can be written within its limit",
             static_cast<size_t>(std::distance(it, values_.end())), path_.c_str());
    values_.erase(it, values_.end());
}

bool UserDefault::parse(const std::string& text) {
    // A damaged line is skipped and the rest is still read: every key that can be read survives.
    Reader reader(values_);
    reader.feed(text.data(), text.size());
    return reader.finish(false, sizeLimit_);
}

const UserDefault::Value* UserDefault::find(const std::string& key) const {
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void UserDefault::put(const std::string& key, Value v) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it != values_.end() && it->second == v) return;
    values_[key] = std::move(v);
    dirty_ = true;
}

bool UserDefault::getBoolForKey(const std::string& key, bool def) const {
    const Value* v = find(key);
    if (!v) return def;
    switch (v->index()) {
        case 0: return std::get<bool>(*v);
        case 1: return std::get<int>(*v) != 0;
        case 2: return std::get<float>(*v) != 0.f;
        case 3: return std::get<double>(*v) != 0.0;
        default: {
            const std::string& s = std::get<std::string>(*v);
            return s == "true" || s == "1";
        }
    }
}

int UserDefault::getIntegerForKey(const std::string& key, int def) const {
    const Value* v = find(key);
    if (!v) return def;
    switch (v->index()) {
        case 0: return std::get<bool>(*v) ? 1 : 0;
        case 1: return std::get<int>(*v);
        case 2: return toIntClamped(std::get<float>(*v));
        case 3: return toIntClamped(std::get<double>(*v));
        // Text reads as before (strtol, narrowed); saved games and their readers rely on it.
        default:
            return static_cast<int>(leadingInt(std::get<std::string>(*v), LLONG_MIN, LLONG_MAX));
    }
}

double UserDefault::getDoubleForKey(const std::string& key, double def) const {
    const Value* v = find(key);
    if (!v) return def;
    switch (v->index()) {
        case 0: return std::get<bool>(*v) ? 1.0 : 0.0;
        case 1: return std::get<int>(*v);
        case 2: return std::get<float>(*v);
        case 3: return std::get<double>(*v);
        default: return std::strtod(std::get<std::string>(*v).c_str(), nullptr);
    }
}

float UserDefault::getFloatForKey(const std::string& key, float def) const {
    return hasKey(key) ? static_cast<float>(getDoubleForKey(key)) : def;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) const {
    const Value* v = find(key);
    if (!v) return def;
    switch (v->index()) {
        case 0: return std::get<bool>(*v) ? "true" : "false";
        case 1: return std::to_string(std::get<int>(*v));
        case 2: return formatDouble(std::get<float>(*v), 9);
        case 3: return formatDouble(std::get<double>(*v), 17);
        default: return std::get<std::string>(*v);
    }
}

void UserDefault::setBoolForKey(const std::string& key, bool v) { put(key, v); }
void UserDefault::setIntegerForKey(const std::string& key, int v) { put(key, v); }
void UserDefault::setFloatForKey(const std::string& key, float v) { put(key, v); }
void UserDefault::setDoubleForKey(const std::string& key, double v) { put(key, v); }
void UserDefault::setStringForKey(const std::string& key, const std::string& v) { put(key, v); }

bool UserDefault::hasKey(const std::string& key) const { return find(key) != nullptr; }

void UserDefault::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    if (values_.erase(key)) dirty_ = true;
}

bool UserDefault::flushIfDirty() {
    takeWriteFailure();
    if (!dirty_ || path_.empty()) return true;
    return flush();
}

bool UserDefault::endBatch() {
    if (batchDepth_ > 0 && --batchDepth_ > 0) return true;
    // A batch's changes are on disk when it closes, write-behind or not: callers tell others (a store,
    // a server) that they are saved right after.
    return writeNow(true);
}

bool UserDefault::flush() {
    if (batchDepth_ > 0) return true;  // the batch writes when it closes
    return writeNow(false);
}

bool UserDefault::flushDurable() {
    if (batchDepth_ > 0) return true;  // the batch writes, durably, when it closes
    return writeNow(true);
}

bool UserDefault::writeNow(bool durable) {
    // With write-behind a plain flush hands the text to the writer thread; false when the write before it
    // failed (its changes are in this text again).
    bool lastWriteOk = true;
    if (writeBehind_ && !durable) {
        lastWriteOk = !writer_ || writer_->poll();
        if (!lastWriteOk && loaded_) dirty_ = true;
    } else if (writer_ && !writer_->dropAndWait() && loaded_) {
        // The write here is the newest: a text the thread has not started is dropped (this one holds its
        // changes), the one in progress finishes first. A failed or dropped one's changes are written here.
        dirty_ = true;
    }
    // A store never loaded has nothing to write (and is not read just to find that out).
    if (!loaded_ || !dirty_) return lastWriteOk;
    if (path_.empty()) return false;
    std::string text = serialize();
    if (text.size() > sizeLimit_) {
        logError("UserDefault: the store would take %zu bytes, more than the limit of %zu; %s is left as it was",
                 text.size(), sizeLimit_, path_.c_str());
        return false;
    }
    if (writeBehind_ && !durable) {
        writer_->hand(path_, std::move(text));
        dirty_ = false;
        return lastWriteOk;
    }
    if (!atomicWriteFile(path_, text.data(), text.size())) return false;
    dirty_ = false;
    return true;
}

}  // namespace engine
