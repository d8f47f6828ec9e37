/*
 * Decides whether an address may leave the game, and opens it through the engine if so.
 * openOutsideAddress passes each address to isOpenableAddress, which accepts store addresses and
 * https pages whose host isLocalHost does not reject. The page and support texts come from the
 * stored user settings.
 */
#include "common/OpenAddress.h"

#include <cctype>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/platform/OpenUrl.h"
#include "engine/platform/UserDefault.h"

namespace qel {

namespace {

std::string lower(std::string s) {
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A loopback, private, link-local or unnamed host.
bool isLocalHost(const std::string& host) {
    // A name without a dot can only be resolved locally, so it counts as local.
    if (host.empty() || host == "localhost" || host.find('.') == std::string::npos) return true;
    if (host.front() == '[') return true;  // literal IPv6: ::1, fe80::, fc00:: ... never a public page here
    bool numeric = true;
    for (char c : host) numeric = numeric && (std::isdigit(static_cast<unsigned char>(c)) || c == '.');
    if (!numeric) return startsWith(host, "localhost.") || (host.size() > 6 && host.substr(host.size() - 6) == ".local");
    int a = 0, b = 0;
    if (std::sscanf(host.c_str(), "%d.%d", &a, &b) != 2) return true;
    return a == 0 || a == 10 || a == 127 || (a == 169 && b == 254) || (a == 172 && b >= 16 && b <= 31) ||
           (a == 192 && b == 168) || a >= 224;
}

std::string setting(const char* key) { return engine::UserDefault::getInstance().getStringForKey(key, ""); }

}  // namespace

bool isOpenableAddress(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f || c == '\\') return false;
    const std::string l = lower(url);
    // The prefix is 9 characters long, so something must follow it.
    if (startsWith(l, "market://")) return url.size() > 9;
    if (!startsWith(l, "https://")) return false;
    const size_t end = l.find_first_of("/?#", 8);
    std::string authority = l.substr(8, end == std::string::npos ? std::string::npos : end - 8);
    // Text before an @ is user info and could pass for the host, so such addresses are refused.
    if (authority.find('@') != std::string::npos) return false;
    if (authority.front() != '[') {
        // Drops the port, so "example.com:8443" is tested as "example.com"; a bracketed IPv6 host
        // has colons of its own and is left whole.
        const size_t colon = authority.rfind(':');
        if (colon != std::string::npos) authority = authority.substr(0, colon);
    }
    return !isLocalHost(authority);
}

bool openOutsideAddress(const std::string& url) {
    if (!isOpenableAddress(url)) {
        engine::logWarning("open address: refused (only https pages of a public host and store addresses open)");
        return false;
    }
    return engine::openURL(url);
}

std::string OutsideAddresses::socialPage() { return setting(kSocialPageKey); }
std::string OutsideAddresses::supportMail() { return setting(kSupportMailKey); }
std::string OutsideAddresses::supportSubject() { return setting(kSupportSubjectKey); }

}  // namespace qel
