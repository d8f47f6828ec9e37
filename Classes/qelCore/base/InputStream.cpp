#include "base/InputStream.h"

#include <cmath>
#include <cstring>

#include "engine/platform/FileUtils.h"

namespace fw {

InputStream::InputStream(const std::string& name) { openFile(name); }
InputStream::InputStream(const char* name) { openFile(name ? std::string(name) : std::string()); }

InputStream::InputStream(unsigned char* buffer, unsigned long size)
    : InputStream(static_cast<const unsigned char*>(buffer), size) {}

InputStream::InputStream(const unsigned char* buffer, unsigned long size) {
    if (buffer && size > 0) {
        start_ = buffer;
        size_ = size;
    }
}

InputStream::~InputStream() {
    size_ = 0;
    pos_ = 0;
    start_ = nullptr;
}

void InputStream::openFile(const std::string& name) {
    if (name.empty()) return;
    engine::FileUtils::getInstance().getDataFromFile(name, data_);
    if (data_.empty()) return;
    start_ = data_.data();
    size_ = data_.size();
}

bool InputStream::isFileExist(const std::string&) { return true; }

std::string InputStream::getWritablePath() const { return engine::FileUtils::getInstance().getWritablePath(); }

void InputStream::reset() {
    pos_ = 0;
    failed_ = false;
}

const unsigned char* InputStream::take(uint64_t n) {
    if (n > size_ - pos_) {
        pos_ = size_;
        failed_ = true;
        return nullptr;
    }
    const unsigned char* p = start_ + pos_;
    pos_ += n;
    return p;
}

void InputStream::Skip(int n) {
    if (n >= 0) {
        if (static_cast<uint64_t>(n) > size_ - pos_) {
            pos_ = size_;
            failed_ = true;
        } else {
            pos_ += static_cast<uint64_t>(n);
        }
        return;
    }
    uint64_t back = static_cast<uint64_t>(-static_cast<int64_t>(n));
    if (back > pos_) {
        pos_ = 0;
        failed_ = true;
    } else {
        pos_ -= back;
    }
}

void InputStream::read(void* destination, int n) {
    if (n <= 0 || !destination) return;
    uint64_t want = static_cast<uint64_t>(n);
    uint64_t have = want <= size_ - pos_ ? want : size_ - pos_;
    if (have) std::memcpy(destination, start_ + pos_, have);
    if (have < want) {
        std::memset(static_cast<unsigned char*>(destination) + have, 0, want - have);
        failed_ = true;
    }
    pos_ += have;
}

void InputStream::ReadInt8Array(std::vector<int8_t>& out) {
    if (!out.empty()) read(out.data(), static_cast<int>(out.size()));
}

void InputStream::ReadUInt8Array(std::vector<uint8_t>& out) {
    if (!out.empty()) read(out.data(), static_cast<int>(out.size()));
}

int8_t InputStream::ReadInt8() { return static_cast<int8_t>(ReadUInt8()); }

uint8_t InputStream::ReadUInt8() {
    const unsigned char* p = take(1);
    return p ? p[0] : 0;
}

bool InputStream::ReadBool() { return ReadUInt8() == 1; }

int16_t InputStream::ReadInt16() {
    int16_t v = 0;
    if (const unsigned char* p = take(2)) std::memcpy(&v, p, 2);
    return v;
}

int32_t InputStream::ReadInt32() {
    int32_t v = 0;
    if (const unsigned char* p = take(4)) std::memcpy(&v, p, 4);
    return v;
}

int64_t InputStream::ReadInt64() {
    int64_t v = 0;
    if (const unsigned char* p = take(8)) std::memcpy(&v, p, 8);
    return v;
}

uint16_t InputStream::ReadJUInt16() {
    const unsigned char* p = take(2);
    return p ? static_cast<uint16_t>((p[0] << 8) | p[1]) : 0;
}

int16_t InputStream::ReadJInt16() { return static_cast<int16_t>(ReadJUInt16()); }

uint32_t InputStream::ReadJUInt32() {
    const unsigned char* p = take(4);
    if (!p) return 0;
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

int32_t InputStream::ReadJInt32() { return static_cast<int32_t>(ReadJUInt32()); }

int64_t InputStream::ReadJInt64() {
    const unsigned char* p = take(8);
    if (!p) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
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
    if (size_ - pos_ < 2) {
        pos_ = size_;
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
    const unsigned char* p = take(static_cast<uint64_t>(n));
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

std::string InputStream::ReadEncryptStringUTF8() {
    int n = readCount();
    if (n < 0) return std::string();
    const unsigned char* head = take(2);
    if (!head) return std::string();
    unsigned char mask = head[1];
    const unsigned char* p = take(static_cast<uint64_t>(n));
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
