/*
 * Converts between bytes and Base64 text by regrouping bits: three bytes are 24 bits, which are
 * four 6-bit values (sextets). The decoder sorts each character with classify(), gathers sextets
 * in an accumulator and writes three bytes per full group, then settles a shorter last group. The
 * encoder runs the same arithmetic the other way and pads the last group with '='.
 */
#include "engine/util/Base64.h"

namespace engine {

namespace {

// Indexed by sextet value; classify() is its inverse, so the two must change together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for alphabet characters, -1 for white space, -2 for '=', -3 for anything else.
int classify(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return -1;
    if (c == '=') return -2;
    return -3;
}

}  // namespace

bool base64Decode(std::string_view text, Bytes& out) {
    out.clear();
    // An upper bound for the decoded size, so the push_backs below don't reallocate.
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int have = 0;      // sextets gathered in the current quantum
    int padding = 0;   // '=' seen; only white space and more '=' may follow
    for (unsigned char c : text) {
        int v = classify(c);
        if (v == -1) continue;
        if (v == -3) {
            out.clear();
            return false;
        }
        if (v == -2) {
            ++padding;
            continue;
        }
        if (padding > 0) {  // data after padding
            out.clear();
            return false;
        }
        acc = (acc << 6) | static_cast<uint32_t>(v);
        if (++have == 4) {
            // The casts keep the low 8 bits, so the shifts need no mask.
            out.push_back(static_cast<uint8_t>(acc >> 16));
            out.push_back(static_cast<uint8_t>(acc >> 8));
            out.push_back(static_cast<uint8_t>(acc));
            acc = 0;
            have = 0;
        }
    }
    switch (have) {
        case 0:
            break;
        // Two sextets are 12 bits: one byte and 4 spare bits, which are dropped. "QQ" gives 16 and
        // 16, acc = 1040, and 1040 >> 4 = 65, 'A'.
        case 2:
            out.push_back(static_cast<uint8_t>(acc >> 4));
            break;
        // Three sextets are 18 bits: two bytes and 2 spare bits. "QUI" gives acc = 66824, from
        // which come 65 and 66, "AB".
        case 3:
            out.push_back(static_cast<uint8_t>(acc >> 10));
            out.push_back(static_cast<uint8_t>(acc >> 2));
            break;
        default:  // one lone sextet carries no whole byte
            out.clear();
            return false;
    }
    // Padding must complete a started group: "QUJD=" fails because its four characters are already
    // whole.
    if (padding > 2 || (padding > 0 && have == 0)) {
        out.clear();
        return false;
    }
    return true;
}

std::string base64Encode(const uint8_t* data, size_t size) {
    std::string s;
    s.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
        s += kAlphabet[(v >> 18) & 63];
        s += kAlphabet[(v >> 12) & 63];
        s += kAlphabet[(v >> 6) & 63];
        s += kAlphabet[v & 63];
    }
    // One byte left: its 8 bits fill two sextets, the second topped up with zero bits, so 65
    // becomes "QQ==". Empty input reaches neither branch and gives an empty string.
    if (size - i == 1) {
        uint32_t v = uint32_t(data[i]) << 16;
        s += kAlphabet[(v >> 18) & 63];
        s += kAlphabet[(v >> 12) & 63];
        s += "==";
    } else if (size - i == 2) {
        uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8);
        s += kAlphabet[(v >> 18) & 63];
        s += kAlphabet[(v >> 12) & 63];
        s += kAlphabet[(v >> 6) & 63];
        s += '=';
    }
    return s;
}

}  // namespace engine
