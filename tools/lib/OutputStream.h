#pragma once
// The writer twin of fw::InputStream: every format writer in tools/ builds its bytes with it.
// J-writers are big-endian; the plain Int16/32/64 writers use the machine's (little-endian) order.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class OutputStream {
public:
    void WriteInt8(int8_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void WriteUInt8(uint8_t v) { bytes_.push_back(v); }
    void WriteBool(bool v) { bytes_.push_back(v ? 1 : 0); }
    void WriteInt16(int16_t v);
    void WriteInt32(int32_t v);
    void WriteInt64(int64_t v);
    void WriteJInt16(int16_t v) { WriteJUInt16(static_cast<uint16_t>(v)); }
    void WriteJUInt16(uint16_t v);
    void WriteJInt32(int32_t v) { WriteJUInt32(static_cast<uint32_t>(v)); }
    void WriteJUInt32(uint32_t v);
    void WriteJInt64(int64_t v);
    // A decimal: scale byte s, big-endian mantissa m; the value read back is m / 10^s.
    void WriteJFloatRaw(uint8_t scale, int32_t mantissa);
    // The shortest decimal (scale 0..9) that reads back as exactly v in single precision;
    // false when v cannot be written that way (too large, NaN).
    bool WriteJFloat(float v);
    // Length-prefixed bytes; false (nothing written) when longer than 32,767 bytes.
    bool WriteStringUTF8(const std::string& s);
    // Masked string: length, one unused byte, the mask byte, then the bytes XOR-ed with the mask.
    bool WriteEncryptStringUTF8(const std::string& s, uint8_t mask, uint8_t unused = 0);
    bool WriteArray1Int16(const std::vector<int16_t>& v);
    bool WriteArray1Int32(const std::vector<int32_t>& v);
    bool WriteArray2Int16(const std::vector<std::vector<int16_t>>& v);
    bool WriteArray2Int32(const std::vector<std::vector<int32_t>>& v);
    void WriteBytes(const void* data, size_t n);
    void WriteBytes(const std::vector<uint8_t>& b) { WriteBytes(b.data(), b.size()); }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t>& bytes() { return bytes_; }
    size_t size() const { return bytes_.size(); }
    // Overwrites a big-endian 16/32-bit value written earlier (for counts known only later).
    void PatchJUInt16(size_t offset, uint16_t v);
    void PatchJUInt32(size_t offset, uint32_t v);
    // Writes the bytes to a file (creating parent folders); false on failure.
    bool saveToFile(const std::string& path) const;

    static constexpr size_t kMaxCount = 0x7FFF;

private:
    std::vector<uint8_t> bytes_;
};

// Finds the decimal (scale, mantissa) with the smallest scale that reads back as exactly v.
bool encodeJFloat(float v, uint8_t& scale, int32_t& mantissa);

}  // namespace tools
