#pragma once
// The MD5 message digest (RFC 1321).
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

class MD5 {
public:
    MD5() { reset(); }
    MD5(const void* input, size_t length) : MD5() { update(input, length); }
    explicit MD5(const std::string& s) : MD5() { update(s); }
    explicit MD5(std::istream& in) : MD5() { update(in); }

    void update(const void* input, size_t length);
    void update(const std::string& s) { update(s.data(), s.size()); }
    // Reads the stream to its end in 1024-byte chunks.
    void update(std::istream& in);
    // Finishes on the first call; later calls return the same 16 bytes. Updates after it are ignored.
    const uint8_t* digest();
    // The digest as 32 lower-case hexadecimal characters.
    std::string toString();
    void reset();

    static std::string bytesToHexString(const uint8_t* bytes, size_t length);
    static const uint8_t PADDING[64];
    static const char HEX[17];

private:
    void transform(const uint8_t block[64]);
    uint32_t state_[4];
    uint64_t count_;  // bits
    uint8_t buffer_[64];
    uint8_t digest_[16];
    bool finished_;
};
