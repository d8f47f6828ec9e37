/*
 * Reads decimal integers within bounds. scanInt does the reading and clamping; parseInt turns its
 * result into a strict yes or no, while leadingInt accepts the clamped value.
 */
#include "engine/base/ParseInt.h"

#include <algorithm>

namespace engine {
namespace {
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
}  // namespace

// Requires lo <= hi. Without digits, end stays 0 even if blanks or a sign were passed.
IntScan scanInt(std::string_view text, long long lo, long long hi, unsigned form) {
    IntScan r;
    size_t i = 0;
    if (form & kIntBlanksBefore)
        while (i < text.size() && blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || (text[i] == '+' && !(form & kIntNoPlus))))
        negative = text[i++] == '-';
    // The magnitude stops one past the bound on its side, so any count of digits reads without overflow.
    const unsigned long long bound = negative ? (lo < 0 ? 0ull - static_cast<unsigned long long>(lo) : 0ull)
                                              : static_cast<unsigned long long>(std::max(hi, 0ll));
    unsigned long long m = 0;
    const size_t first = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned d = unsigned(text[i] - '0');
        // Tests before multiplying. With bound 255, "256" reaches m = 25, above (255 - 6) / 10 =
        // 24, so m becomes 256 and stays there while the remaining digits are skipped. Testing
        // bound < d keeps the unsigned subtraction from wrapping.
        m = m > bound || bound < d || m > (bound - d) / 10 ? bound + 1 : m * 10 + d;
    }
    r.digits = i > first;
    if (!r.digits) return r;
    r.end = i;
    if (m > bound) {
        r.clamped = true;
        r.value = negative ? lo : hi;
        return r;
    }
    // Negating m - 1 and then subtracting 1 reaches the lowest long long, whose magnitude does not
    // fit the positive range.
    const long long v = !negative ? static_cast<long long>(m)
                        : m == 0  ? 0
                                  : -static_cast<long long>(m - 1) - 1;
    // Catches values on the near side: "5" with lo = 16 gives 16, clamped.
    r.clamped = v < lo || v > hi;
    r.value = std::clamp(v, lo, hi);
    return r;
}

bool parseInt(std::string_view text, long long& out, long long lo, long long hi, unsigned form) {
    const IntScan r = scanInt(text, lo, hi, form);
    if (!r.digits || r.clamped) return false;
    size_t i = r.end;
    if (form & kIntBlanksAfter)
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i != text.size() && !(form & kIntAnythingAfter)) return false;
    out = r.value;
    return true;
}

// "  42px" gives 42. Text without a number gives 0 even when 0 lies outside the bounds.
long long leadingInt(std::string_view text, long long lo, long long hi) {
    const IntScan r = scanInt(text, lo, hi, kIntLikeC);
    return r.digits ? r.value : 0;
}

}  // namespace engine
