/*
 * Hashes a message fed in pieces. update() gathers bytes in a 64-byte buffer and passes full
 * blocks to block(), which mixes them into state_. finish() pads through update() too, then writes
 * the state out low byte first. bits_ is both the message length and, by its low bits, the fill
 * level of buffer_, so there is no separate counter to keep in step.
 */
#include "engine/util/Md5.h"

#include <cstring>

namespace engine {

namespace {
// n must stay between 1 and 31, since a shift by 32 is undefined; the table R holds 4 to 23.
uint32_t rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}
const uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
const int R[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                   14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                   4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};
}  // namespace

void Md5::reset() {
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
    bits_ = 0;
    std::memset(buffer_, 0, sizeof buffer_);
    digest_.fill(0);
    finished_ = false;
}

// Reads exactly 64 bytes at p. Words are built byte by byte, so p needs no alignment and the
// host's byte order does not matter.
void Md5::block(const uint8_t* p) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = uint32_t(p[i * 4]) | (uint32_t(p[i * 4 + 1]) << 8) | (uint32_t(p[i * 4 + 2]) << 16) |
               (uint32_t(p[i * 4 + 3]) << 24);
    }
    uint32_t A = state_[0], B = state_[1], C = state_[2], D = state_[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (B & C) | (~B & D);
            g = i;
        } else if (i < 32) {
            f = (D & B) | (~D & C);
            // Each round visits all 16 words once in its own order; here i = 16 gives 81 % 16 = 1
            // and i = 17 gives 86 % 16 = 6.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = B ^ C ^ D;
            g = (3 * i + 5) % 16;
        } else {
            f = C ^ (B | ~D);
            g = (7 * i) % 16;
        }
        uint32_t t = D;
        D = C;
        C = B;
        // A still holds its old value here, and f was taken before B, C and D moved along.
        B = B + rotl(A + f + K[i] + m[g], R[i]);
        A = t;
    }
    state_[0] += A;
    state_[1] += B;
    state_[2] += C;
    state_[3] += D;
}

void Md5::update(const void* data, size_t size) {
    if (finished_ || !data) return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // After 70 bytes bits_ is 560, so index is 70 & 63 = 6. It must be read before bits_ grows.
    size_t index = size_t((bits_ >> 3) & 0x3F);
    bits_ += uint64_t(size) << 3;
    const size_t room = 64 - index;
    size_t i = 0;
    if (size >= room) {
        std::memcpy(buffer_ + index, p, room);
        block(buffer_);
        // With index 6 and 130 new bytes, 58 complete the buffer, 64 are hashed straight from the
        // input and 8 are left for the buffer.
        for (i = room; i + 63 < size; i += 64) block(p + i);
        index = 0;
    }
    std::memcpy(buffer_ + index, p + i, size - i);
}

const std::array<uint8_t, 16>& Md5::finish() {
    if (finished_) return digest_;
    uint8_t length[8];
    // The length is saved before padding, because update() counts the padding bytes as well.
    for (int i = 0; i < 8; ++i) length[i] = uint8_t(bits_ >> (8 * i));
    static const uint8_t kPadding[64] = {0x80};
    const size_t index = size_t((bits_ >> 3) & 0x3F);
    // Fills up to 56 bytes modulo 64, leaving 8 for the length. Index 55 adds 1 byte and index 56
    // adds 64, the whole of kPadding.
    update(kPadding, index < 56 ? 56 - index : 120 - index);
    update(length, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) digest_[size_t(i * 4 + j)] = uint8_t(state_[i] >> (8 * j));
    // Set only now, as update() drops its input once this is true.
    finished_ = true;
    return digest_;
}

std::string Md5::toHex(const uint8_t* bytes, size_t size) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    return out;
}

std::string md5Hex(const void* data, size_t size) {
    Md5 h;
    h.update(data, size);
    const auto& d = h.finish();
    return Md5::toHex(d.data(), d.size());
}

}  // namespace engine
