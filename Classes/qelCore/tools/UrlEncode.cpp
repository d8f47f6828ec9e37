/*
 * Percent-encodes and decodes text byte by byte, and checks an https address against a list of
 * hosts. The coding functions use small character helpers and keep no state. The address check
 * works in stages, each relying on the one before: scheme, forbidden characters, authority, port,
 * then comparison of the lower-cased host with the list.
 */
#include "qelCore/tools/UrlEncode.h"

#include <cctype>

namespace fw {

namespace {
// Explicit ranges keep the answer independent of the C locale, unlike isalnum.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string urlEncode(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (char ch : value) {
        // Where char is signed, bytes from 0x80 up are negative and would index before kHex. As
        // unsigned, 0xC3 splits into 12 and 3 and gives "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string urlDecode(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            const int hi = hexValue(value[i + 1]);
            const int lo = hexValue(value[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>((hi << 4) | lo));
                // Together with the loop's own increment this skips the whole triple, so decoded
                // output is not decoded again: "%2541" gives "%41".
                i += 2;
                continue;
            }
        }
        out.push_back(value[i]);
    }
    return out;
}

}  // namespace fw

namespace fw {

namespace {
std::string lowerText(std::string s) {
    // tolower is defined for unsigned char values and EOF, hence the cast before the call.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}
}  // namespace

bool isHttpsHostAllowed(const std::string& url, const std::string& allowedHostsCsv) {
    static const std::string kScheme = "https://";
    if (url.size() <= kScheme.size() || lowerText(url.substr(0, kScheme.size())) != kScheme) return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f || c == '\\') return false;
    }
    const size_t end = url.find_first_of("/?#", kScheme.size());
    const std::string authority =
        url.substr(kScheme.size(), end == std::string::npos ? std::string::npos : end - kScheme.size());
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    std::string host = authority;
    const size_t colon = authority.rfind(':');
    // A bracketed IPv6 authority contains colons of its own, so it is left whole and compared with
    // any port included.
    if (colon != std::string::npos && authority.find(']') == std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos) return false;
        host = authority.substr(0, colon);
    }
    host = lowerText(host);
    size_t start = 0;
    while (start <= allowedHostsCsv.size()) {
        const size_t comma = allowedHostsCsv.find(',', start);
        const std::string item = trimmed(allowedHostsCsv.substr(start, comma == std::string::npos ? std::string::npos
                                                                                                  : comma - start));
        // The whole name must be equal, so "b.example" in the list does not admit "a.b.example".
        // Skipping empty items keeps an empty host from matching a stray comma.
        if (!item.empty() && lowerText(item) == host) return true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return false;
}

}  // namespace fw
