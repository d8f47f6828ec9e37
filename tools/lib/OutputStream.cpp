/*
 * Collects bytes in memory in the order of the calls, and saveToFile puts them on disk in one go.
 * The J-writers build their bytes by shifting, so their order does not depend on the machine,
 * while the plain ones copy the value as it lies in memory. Writers that can refuse their input
 * check it before they append, so a false leaves the buffer as it was.
 */
#include "OutputStream.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tools {

void OutputStream::WriteInt16(int16_t v) { WriteBytes(&v, 2); }
void OutputStream::WriteInt32(int32_t v) { WriteBytes(&v, 4); }
void OutputStream::WriteInt64(int64_t v) { WriteBytes(&v, 8); }

void OutputStream::WriteJUInt16(uint16_t v) {
    // High byte first: 0x1234 becomes 12 34.
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
    bytes_.push_back(static_cast<uint8_t>(v));
}

void OutputStream::WriteJUInt32(uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) bytes_.push_back(static_cast<uint8_t>(v >> s));
}

void OutputStream::WriteJInt64(int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    for (int s = 56; s >= 0; s -= 8) bytes_.push_back(static_cast<uint8_t>(u >> s));
}

void OutputStream::WriteJFloatRaw(uint8_t scale, int32_t mantissa) {
    WriteUInt8(scale);
    WriteJInt32(mantissa);
}

// Tries scales from 0 upward. For 1.5, scale 0 gives 2, which does not match, and scale 1 gives
// 15, which reads back as 1.5.
bool encodeJFloat(float v, uint8_t& scale, int32_t& mantissa) {
    if (!std::isfinite(v)) return false;
    for (int s = 0; s <= 9; ++s) {
        double m = std::round(static_cast<double>(v) * std::pow(10.0, s));
        // A larger scale only makes the mantissa grow, so the search can stop here. The test must
        // also precede the cast, which is undefined for values outside 32 bits.
        if (m > 2147483647.0 || m < -2147483648.0) return false;
        int32_t mi = static_cast<int32_t>(m);
        // The division is done in single precision so that the comparison sees the rounded value.
        // Minus zero compares equal to 0 and loses its sign.
        float back = static_cast<float>(mi) / static_cast<float>(std::pow(10.0, static_cast<double>(s)));
        if (back == v) {
            scale = static_cast<uint8_t>(s);
            mantissa = mi;
            return true;
        }
    }
    // Reached by values too fine for nine decimals, such as 1e-12, which rounds to 0 at each
    // scale.
    return false;
}

bool OutputStream::WriteJFloat(float v) {
    uint8_t s;
    int32_t m;
    if (!encodeJFloat(v, s, m)) return false;
    WriteJFloatRaw(s, m);
    return true;
}

bool OutputStream::WriteStringUTF8(const std::string& s) {
    if (s.size() > kMaxCount) return false;
    WriteJUInt16(static_cast<uint16_t>(s.size()));
    WriteBytes(s.data(), s.size());
    return true;
}

bool OutputStream::WriteEncryptStringUTF8(const std::string& s, uint8_t mask, uint8_t unused) {
    if (s.size() > kMaxCount) return false;
    WriteJUInt16(static_cast<uint16_t>(s.size()));
    WriteUInt8(unused);
    WriteUInt8(mask);
    // With mask 0x5C, the letter a (0x61) is stored as 0x3D. The length before it stays unmasked.
    for (char c : s) WriteUInt8(static_cast<uint8_t>(static_cast<uint8_t>(c) ^ mask));
    return true;
}

bool OutputStream::WriteArray1Int16(const std::vector<int16_t>& v) {
    if (v.size() > kMaxCount) return false;
    WriteJUInt16(static_cast<uint16_t>(v.size()));
    for (int16_t x : v) WriteJInt16(x);
    return true;
}

bool OutputStream::WriteArray1Int32(const std::vector<int32_t>& v) {
    if (v.size() > kMaxCount) return false;
    WriteJUInt16(static_cast<uint16_t>(v.size()));
    for (int32_t x : v) WriteJInt32(x);
    return true;
}

bool OutputStream::WriteArray2Int16(const std::vector<std::vector<int16_t>>& v) {
    if (v.size() > kMaxCount) return false;
    // All rows are measured before the first byte goes out, which is why the results of the row
    // writers below can be ignored. Rows may differ in length, as each carries its own count.
    for (const auto& row : v)
        if (row.size() > kMaxCount) return false;
    WriteJUInt16(static_cast<uint16_t>(v.size()));
    for (const auto& row : v) WriteArray1Int16(row);
    return true;
}

bool OutputStream::WriteArray2Int32(const std::vector<std::vector<int32_t>>& v) {
    if (v.size() > kMaxCount) return false;
    for (const auto& row : v)
        if (row.size() > kMaxCount) return false;
    WriteJUInt16(static_cast<uint16_t>(v.size()));
    for (const auto& row : v) WriteArray1Int32(row);
    return true;
}

void OutputStream::WriteBytes(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // data must not point into this stream's own buffer, because the insert may move it.
    bytes_.insert(bytes_.end(), p, p + n);
}

void OutputStream::PatchJUInt16(size_t offset, uint16_t v) {
    // A patch never extends the buffer: with 5 bytes held, offset 3 works and offset 4 is ignored
    // without a sign to the caller.
    if (offset + 2 > bytes_.size()) return;
    bytes_[offset] = static_cast<uint8_t>(v >> 8);
    bytes_[offset + 1] = static_cast<uint8_t>(v);
}

void OutputStream::PatchJUInt32(size_t offset, uint32_t v) {
    if (offset + 4 > bytes_.size()) return;
    for (int i = 0; i < 4; ++i) bytes_[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

bool OutputStream::saveToFile(const std::string& path) const {
    std::error_code ec;
    std::filesystem::path p(path);
    // An error in creating the folders is not reported here; it shows when the file fails to open.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    return static_cast<bool>(out);
}

}  // namespace tools
