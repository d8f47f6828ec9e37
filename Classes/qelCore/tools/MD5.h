#pragma once
// The MD5 message digest (RFC 1321) under the framework's name: a thin front of the engine's digest
// (engine/util/Md5.h), which does the work.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include "engine/util/Md5.h"

class MD5 {
public:
    MD5() = default;
    MD5(const void* input, size_t length) { update(input, length); }
    explicit MD5(const std::string& s) { update(s); }
    explicit MD5(std::istream& in) { update(in); }

    void update(const void* input, size_t length) { md5_.update(input, length); }
    void update(const std::string& s) { update(s.data(), s.size()); }
    // Reads the stream to its end in 1024-byte chunks.
    void update(std::istream& in);
    // Finishes on the first call; later calls return the same 16 bytes. Updates after it are ignored.
    const uint8_t* digest() { return md5_.finish().data(); }
    // The digest as 32 lower-case hexadecimal characters.
    std::string toString() { return bytesToHexString(digest(), 16); }
    void reset() { md5_.reset(); }

    static std::string bytesToHexString(const uint8_t* bytes, size_t length) {
        return engine::Md5::toHex(bytes, length);
    }
    static const uint8_t PADDING[64];
    static const char HEX[17];

private:
    engine::Md5 md5_;
};
