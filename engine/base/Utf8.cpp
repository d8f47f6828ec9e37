/*
 * Converts between UTF-8, UTF-32 and UTF-16 and classifies code points for text layout. Decoding
 * goes through next(), which moves the index forward by at least one byte, so the loops built on
 * it end even on broken input. Encoding to UTF-8 goes through append(), which replaces values that
 * are not legal code points.
 */
#include "engine/base/Utf8.h"

namespace engine {
namespace utf8 {

// Requires i < s.size(), as the first byte is read unchecked. For the bytes C3 A9 the lead gives
// length 2 and cp 3, and the second byte makes (3 << 6) | 0x29 = 0xE9.
char32_t next(const std::string& s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const size_t n = s.size();
    unsigned char c = b(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len;
    char32_t cp;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
        // The smallest value that needs this length; a smaller result is an overlong form and is
        // refused below.
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        // A stray continuation byte or an impossible lead byte lands here.
        ++i;
        return 0xFFFD;
    }
    // Checked before the loop so that b() never reads past the end.
    if (i + static_cast<size_t>(len) > n) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        unsigned char cc = b(i + static_cast<size_t>(k));
        if ((cc & 0xC0) != 0x80) {
            // Skips just the lead byte, so decoding resumes at the byte that broke the sequence,
            // which may start a valid character.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // C0 80, for instance, decodes to 0, below the minimum of 0x80, and is rejected.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(len);
    return cp;
}

bool isValid(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        size_t before = i;
        char32_t c = next(s, i);
        if (c == 0xFFFD) {
            // A real U+FFFD is three bytes EF BF BD.
            if (i - before != 3) return false;
        }
    }
    return true;
}

size_t length(const std::string& s) {
    size_t i = 0, n = 0;
    while (i < s.size()) {
        next(s, i);
        ++n;
    }
    return n;
}

void append(std::string& out, char32_t cp) {
    // Done before the length is chosen, so the replacement is written in its three-byte form.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u32string toUtf32(const std::string& s) {
    std::u32string out;
    // Every code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) out.push_back(next(s, i));
    return out;
}

std::string fromUtf32(const std::u32string& s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) append(out, c);
    return out;
}

std::u16string toUtf16(const std::string& s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        char32_t c = next(s, i);
        if (c >= 0x10000) {
            // The remaining 20 bits split into two halves of ten: U+1F600 leaves 0xF600, giving
            // D83D and DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string fromUtf16(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                // The inverse of toUtf16(): D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                // Steps over the low half, which has been consumed; the loop's own increment
                // passes the high half.
                ++i;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        append(out, c);
    }
    return out;
}

// Counts in code points but cuts the original bytes, so bad sequences are kept as they are. A
// start past the end gives an empty string.
std::string substr(const std::string& s, size_t start, size_t count) {
    size_t i = 0, cp = 0;
    while (i < s.size() && cp < start) {
        next(s, i);
        ++cp;
    }
    const size_t from = i;
    size_t taken = 0;
    while (i < s.size() && taken < count) {
        next(s, i);
        ++taken;
    }
    return s.substr(from, i - from);
}

bool isSpace(char32_t c) {
    // The no-break spaces U+00A0 and U+202F count as space too, while the zero-width U+200B does
    // not.
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool isPunctuation(char32_t c) {
    // ASCII symbols such as $, +, <, = and ~ are not punctuation here.
    if (c < 0x80) {
        switch (c) {
            case '!': case '"': case '#': case '%': case '&': case '\'': case '(': case ')': case '*': case ',':
            case '-': case '.': case '/': case ':': case ';': case '?': case '@': case '[': case '\\': case ']':
            case '_': case '{': case '}':
                return true;
            default:
                return false;
        }
    }
    if (c < 0x100)
        return c == 0xA1 || c == 0xA7 || c == 0xAB || c == 0xB6 || c == 0xB7 || c == 0xBB || c == 0xBF;
    if (c >= 0x2010 && c <= 0x2027) return true;
    if (c >= 0x2030 && c <= 0x205E) return !(c == 0x2044 || c == 0x2052);  // fraction slash, minus are maths
    if (c >= 0x3001 && c <= 0x3003) return true;
    if (c >= 0x3008 && c <= 0x3011) return true;
    if (c >= 0x3014 && c <= 0x301F) return true;
    if (c == 0x3030 || c == 0x303D || c == 0x30A0 || c == 0x30FB) return true;
    if (c >= 0xFE10 && c <= 0xFE19) return true;
    if (c >= 0xFE30 && c <= 0xFE4F) return true;
    if (c >= 0xFF01 && c <= 0xFF03) return true;
    // The gaps at U+FF04 and U+FF0B leave out the full-width $ and +, matching the ASCII list.
    if (c >= 0xFF05 && c <= 0xFF0A) return true;
    if (c >= 0xFF0C && c <= 0xFF0F) return true;
    if (c == 0xFF1A || c == 0xFF1B || c == 0xFF1F || c == 0xFF20) return true;
    if (c >= 0xFF3B && c <= 0xFF3D) return true;
    if (c == 0xFF3F || c == 0xFF5B || c == 0xFF5D) return true;
    if (c >= 0xFF5F && c <= 0xFF65) return true;
    return false;
}

bool isCJK(char32_t c) {
    // The first range also covers U+3000 to U+303F, so the ideographic space and CJK punctuation
    // satisfy this test as well as their own.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F);
}

std::string trimRight(const std::string& s) {
    // The round trip through UTF-32 rewrites the whole text, so bad bytes become U+FFFD even when
    // nothing is trimmed.
    std::u32string u = toUtf32(s);
    while (!u.empty() && isSpace(u.back())) u.pop_back();
    return fromUtf32(u);
}

}  // namespace utf8
}  // namespace engine
