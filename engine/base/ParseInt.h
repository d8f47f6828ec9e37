#pragma once
// One reader of decimal integers in text, bounded, for every layer:
//
//     int side = 0;
//     if (!parseInt(text, side, 16, 8192)) ...              // the whole text: an optional sign and digits
//     parseInt(text, v, lo, hi, kIntBlanksBefore | kIntBlanksAfter)   // blanks around it are fine
//     const int n = leadingInt(text);                         // the C library's reading, saturated: 0 for
//     none
//
// No locale, no exceptions, no overflow: a number beyond the bounds is refused (parseInt) or clamped to
// them (leadingInt), however many digits it has.
#include <climits>
#include <cstddef>
#include <limits>
#include <string_view>

namespace engine {

// What a caller lets stand around the number (flags, or-ed).
enum IntText : unsigned {
    kIntExact = 0,           // an optional sign and digits, nothing else
    kIntBlanksBefore = 1u,   // spaces, tabs, line breaks, form feeds before the sign are skipped
    kIntBlanksAfter = 2u,    // spaces and tabs after the digits are skipped
    kIntAnythingAfter = 4u,  // whatever follows the digits is ignored
    kIntNoPlus = 8u,         // a '+' sign is refused
    kIntLikeC = kIntBlanksBefore | kIntAnythingAfter,  // what strtol reads
};

// One scan: whether there were digits, the value clamped to [lo, hi], whether it had to be, and where the
// digits end.
struct IntScan {
    bool digits = false;
    bool clamped = false;
    long long value = 0;
    size_t end = 0;
};
IntScan scanInt(std::string_view text, long long lo, long long hi, unsigned form);

// The number of text within [lo, hi]; false (out untouched) when the text holds no digits where the number
// belongs, holds more than `form` lets stand, or the number lies outside the bounds.
bool parseInt(std::string_view text, long long& out, long long lo, long long hi, unsigned form = kIntExact);

template <class T>
bool parseInt(std::string_view text, T& out, long long lo = std::numeric_limits<T>::min(),
              long long hi = static_cast<long long>(std::numeric_limits<T>::max()),
              unsigned form = kIntExact) {
    long long v = 0;
    if (!parseInt(text, v, lo, hi, form)) return false;
    out = static_cast<T>(v);
    return true;
}

// The C library's reading (blanks, a sign, digits; the rest ignored) clamped to [lo, hi] (to an int without
// bounds); 0 when the text does not start with a number.
long long leadingInt(std::string_view text, long long lo, long long hi);
inline int leadingInt(std::string_view text) {
    return static_cast<int>(leadingInt(text, INT_MIN, INT_MAX));
}

}  // namespace engine
