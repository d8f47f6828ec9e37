#pragma once
// MD5 digests (RFC 1321): for checking downloaded files against their manifest and for the tokens the
// game's server expects. Not for security. The framework's MD5 class is a thin front of this one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// An MD5 digest fed in pieces.
class Md5 {
public:
    Md5() { reset(); }
    void reset();
    // Adds bytes; ignored after finish() (and for null input).
    void update(const void* data, size_t size);
    // Finishes on the first call; later calls return the same 16 bytes.
    const std::array<uint8_t, 16>& finish();
    bool finished() const { return finished_; }
    // 32 lower-case hexadecimal characters of bytes.
    static std::string toHex(const uint8_t* bytes, size_t size);

private:
    void block(const uint8_t* p);
    uint32_t state_[4];
    uint64_t bits_;
    uint8_t buffer_[64];
    std::array<uint8_t, 16> digest_;
    bool finished_;
};

// The 32-character lower-case hexadecimal digest of the bytes.
std::string md5Hex(const void* data, size_t size);
inline std::string md5Hex(const std::string& s) { return md5Hex(s.data(), s.size()); }

}  // namespace engine
