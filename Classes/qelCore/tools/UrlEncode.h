#pragma once
// Percent-encoding of values that go into query strings and form bodies of the game's HTTP requests.
// Every value the game puts after a "key=" is encoded here, so no value can add, end or change a field.
#include <string>

namespace fw {

// RFC 3986: the unreserved characters A-Z a-z 0-9 - . _ ~ stay as they are; every other byte
// (UTF-8 bytes of non-ASCII text included) becomes %XX with upper-case hexadecimal digits.
// "a b&c=d" -> "a%20b%26c%3Dd", "é" -> "%C3%A9".
std::string urlEncode(const std::string& value);

// The reverse, for tests and tools: %XX becomes its byte, '+' stays '+'. A '%' that is not followed
// by two hexadecimal digits is kept as it is.
std::string urlDecode(const std::string& value);

}  // namespace fw

namespace fw {

// True when url is an https address ("https://host[:port]/...", no user part, no white space, control
// characters or back slashes) whose host is one of the comma-separated hosts (compared without case).
bool isHttpsHostAllowed(const std::string& url, const std::string& allowedHostsCsv);

}  // namespace fw
