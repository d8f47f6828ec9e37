#include "qelCore/base/InputStream.h"

#include <cmath>
#include <cstring>

#include "engine/platform/FileUtils.h"

namespace fw {

InputStream::InputStream(const std::string& name) { openFile(name); }
InputStream::InputStream(const char* name) { openFile(name ? std::string(name) : std::string()); }

InputStream::InputStream(unsigned char* buffer, unsigned long size)
    : InputStream(static_cast<const unsigned char*>(buffer), size) {}

InputStream::InputStream(const unsigned char* buffer, unsigned long size) {
    if (buffer && size > 0) attach(buffer, size);
}

InputStream::~InputStream() { attach(nullptr, 0); }

void InputStream::attach(const unsigned char* data, uint64_t size) {
    end_ = data ? data + size : nullptr;
    size_ = data ? size : 0;
    pos_ = -static_cast<int64_t>(size_) - 1;
}

void InputStream::openFile(const std::string& name) {
    if (name.empty()) return;
    engine::FileUtils::getInstance().getDataFromFile(name, data_);
    if (data_.empty()) return;
    attach(data_.data(), data_.size());
}

bool InputStream::isFileExist(const std::string&) { return true; }

std::string InputStream::getWritablePath() const { return engine::FileUtils::getInstance().getWritablePath(); }

void InputStream::reset() {
    pos_ = -static_cast<int64_t>(size_) - 1;
    failed_ = false;
}

void InputStream::Skip(int n) {
    settle();
    if (n >= 0) {
        if (static_cast<uint64_t>(n) > remaining()) {
            pos_ = -1;
            failed_ = true;
        } else {
            pos_ += n;
        }
        return;
    }
    uint64_t back = static_cast<uint64_t>(-static_cast<int64_t>(n));
    if (back > tell()) {
        pos_ = -static_cast<int64_t>(size_) - 1;
        failed_ = true;
    } else {
        pos_ -= static_cast<int64_t>(back);
    }
}

void InputStream::read(void* destination, int n) {
    if (n <= 0 || !destination) return;
    settle();
    uint64_t want = static_cast<uint64_t>(n);
    uint64_t have = want <= remaining() ? want : remaining();
    if (have) std::memcpy(destination, cursor(), have);
    if (have < want) {
        std::memset(static_cast<unsigned char*>(destination) + have, 0, want - have);
        failed_ = true;
    }
    pos_ += static_cast<int64_t>(have);
}

void InputStream::ReadInt8Array(std::vector<int8_t>& out) {
    if (!out.empty()) read(out.data(), static_cast<int>(out.size()));
}

void InputStream::ReadUInt8Array(std::vector<uint8_t>& out) {
    if (!out.empty()) read(out.data(), static_cast<int>(out.size()));
}

size_t InputStream::ReadJInt32Block(int32_t* out, size_t count) {
    settle();
    size_t n = count <= remaining() / 4 ? count : static_cast<size_t>(remaining() / 4);
    const unsigned char* p = cursor();
    for (size_t i = 0; i < n; ++i) {
        uint32_t v;
        std::memcpy(&v, p + 4 * i, 4);
        out[i] = static_cast<int32_t>(__builtin_bswap32(v));
    }
    pos_ += static_cast<int64_t>(4 * n);
    if (n < count) {
        std::memset(out + n, 0, (count - n) * sizeof(int32_t));
        pos_ = -1;
        failed_ = true;
    }
    return n;
}

float InputStream::ReadJFloat() {
    const unsigned char* p = take(5);
    if (!p) return 0.f;
    unsigned scale = p[0];
    int32_t m = static_cast<int32_t>((static_cast<uint32_t>(p[1]) << 24) | (static_cast<uint32_t>(p[2]) << 16) |
                                     (static_cast<uint32_t>(p[3]) << 8) | static_cast<uint32_t>(p[4]));
    float div = static_cast<float>(std::pow(10.0, static_cast<double>(scale)));
    return static_cast<float>(m) / div;
}

int InputStream::readCount() {
    if (remaining() < 2) {
        pos_ = -1;
        failed_ = true;
        return -1;
    }
    uint16_t c = ReadJUInt16();
    if (c & 0x8000u) {
        failed_ = true;
        return -1;
    }
    return c;
}

std::string InputStream::ReadStringUTF8() {
    int n = readCount();
    if (n <= 0) return std::string();
    const unsigned char* p = take(static_cast<uint32_t>(n));
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

std::string InputStream::ReadEncryptStringUTF8() {
    int n = readCount();
    if (n < 0) return std::string();
    const unsigned char* head = take(2);
    if (!head) return std::string();
    unsigned char mask = head[1];
    const unsigned char* p = take(static_cast<uint32_t>(n));
    if (!p) return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = static_cast<char>(p[i] ^ mask);
    return s;
}

namespace {
template <class T, class Fn>
std::vector<T> readArray(InputStream& in, int count, uint64_t elemSize, Fn readOne) {
    std::vector<T> out;
    if (count <= 0) return out;
    // A count larger than the bytes left cannot be real: read what is there and let the stream fail.
    uint64_t fit = in.remaining() / elemSize;
    size_t n = static_cast<size_t>(static_cast<uint64_t>(count) < fit ? static_cast<uint64_t>(count) : fit);
    out.resize(n);
    for (size_t i = 0; i < n; ++i) out[i] = readOne();
    if (n < static_cast<size_t>(count)) in.Skip(static_cast<int>(in.remaining()) + 1);  // marks the failure
    return out;
}
}  // namespace

std::vector<int16_t> InputStream::ReadArray1Int16() {
    return readArray<int16_t>(*this, readCount(), 2, [this] { return ReadJInt16(); });
}

std::vector<int32_t> InputStream::ReadArray1Int32() {
    return readArray<int32_t>(*this, readCount(), 4, [this] { return ReadJInt32(); });
}

std::vector<std::vector<int16_t>> InputStream::ReadArray2Int16() {
    int rows = readCount();
    std::vector<std::vector<int16_t>> out;
    if (rows <= 0) return out;
    // Each row needs at least its 2-byte count.
    return readArray<std::vector<int16_t>>(*this, rows, 2, [this] { return ReadArray1Int16(); });
}

std::vector<std::vector<int32_t>> InputStream::ReadArray2Int32() {
    int rows = readCount();
    std::vector<std::vector<int32_t>> out;
    if (rows <= 0) return out;
    return readArray<std::vector<int32_t>>(*this, rows, 2, [this] { return ReadArray1Int32(); });
}

}  // namespace fw
