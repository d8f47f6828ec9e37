/*
 * Splits lists, groups digits, formats times, draws random numbers and computes angles, all
 * without state of its own. The splitters share fw::Tools::splitInto and differ in how they match
 * separators and treat empty pieces. The random functions use the C library's generator, so the
 * reseeding in randomVec also changes the std::rand draws made afterwards elsewhere.
 */
#include "common/Tools.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/base/Clock.h"
#include "qelCore/tools/Tools.h"

std::vector<std::string> Tools::componentsSeparatedByString(const std::string& text, const char* separator) {
    std::vector<std::string> out;
    fw::Tools::splitInto(text, separator ? separator : "", fw::Tools::SplitAt::Text,
                         fw::Tools::SplitEmpty::Drop, out);
    return out;
}

std::vector<std::string> Tools::split(const std::string& s, const std::string& delimiters) {
    std::vector<std::string> out;
    fw::Tools::splitInto(s, delimiters, fw::Tools::SplitAt::AnyChar, fw::Tools::SplitEmpty::Drop, out);
    return out;
}

// Keeping the inner empty pieces keeps later fields at their index: "a||b" gives "a", "", "b".
// Pieces are appended, so a caller that reuses out clears it first.
void Tools::splitKeep(const std::string& s, char sep, std::vector<std::string>& out) {
    fw::Tools::splitInto(s, std::string(1, sep), fw::Tools::SplitAt::AnyChar,
                         fw::Tools::SplitEmpty::KeepButLast, out);
}

void Tools::parseStringWithComma(const std::string& s, std::vector<std::string>& out) {
    splitKeep(s, '|', out);
}
void Tools::parseStringWithDouhao(const std::string& s, std::vector<std::string>& out) {
    splitKeep(s, ',', out);
}
void Tools::parseStringWithMaohao(const std::string& s, std::vector<std::string>& out) {
    splitKeep(s, ':', out);
}
void Tools::parseStringWithFenhao(const std::string& s, std::vector<std::string>& out) {
    splitKeep(s, ';', out);
}

std::string Tools::changeNum(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A colon goes in when the digits left, this one included, are a multiple of three: in
        // "1234567" at i = 1 (6 left) and i = 4 (3 left). The test i > 0 keeps "123" from starting
        // with one.
        if (i > 0 && (n - i) % 3 == 0) out.push_back(':');
        out.push_back(digits[i]);
    }
    return out;
}

// The caller's buffer must have room for the longer text: seven digits need 10 bytes, the two
// colons and the terminator included.
void Tools::changeNum(char* digits) {
    if (!digits) return;
    std::string out = changeNum(std::string(digits));
    if (out.size() >= 100) return;
    std::memcpy(digits, out.c_str(), out.size() + 1);
}

std::string Tools::converterTime(int seconds) {
    char buf[64];
    if (seconds < 3600)
        std::snprintf(buf, sizeof(buf), "%02d:%02d", seconds / 60, seconds % 60);
    else
        std::snprintf(buf, sizeof(buf), "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

std::string Tools::converterString(int a, int b, int c) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%d_%d_%d", a, b, c);
    return buf;
}

int Tools::RandNum(int a, int b) {
    // Equal bounds would otherwise make the modulus below zero.
    if (a == b) return a;
    if (a > b) std::swap(a, b);
    // The width is taken in long long because b - a can exceed int, as with -2000000000 and
    // 2000000000.
    return a + static_cast<int>(static_cast<long long>(std::rand()) % (static_cast<long long>(b) - a));
}

int Tools::nextValue(int n) {
    if (n == 0) return 0;
    return std::rand() % n;
}

bool Tools::canHappen(int chance, int total) {
    // This also answers true for 0 of 0. Otherwise 30 of 100 succeeds on draws 0 to 29.
    if (chance >= total) return true;
    int draw = total == 0 ? 0 : std::rand() % total;
    return draw < chance;
}

void Tools::randomVec(std::vector<int>& v) {
    std::srand(static_cast<unsigned>(engine::WallClock::nowSeconds()));
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        // Picks from the places not yet settled, i to n - 1, so the modulus is at least 1.
        size_t r = static_cast<size_t>(std::rand()) % (n - i);
        if (r != 0) std::swap(v[i], v[i + r]);
    }
}

float Tools::stepAngle(float dx, float dy) {
    if (dy == 0.f) {
        if (dx > 0.f) return 0.f;
        if (dx == 0.f) return -90.f;
        return 180.f;
    }
    if (dx == 0.f) return dy < 0.f ? 90.f : -90.f;
    // With dx first, atan2 measures from the +y axis, and taking off 90 moves zero to the +x axis.
    // A step of (1, 1) gives 45 - 90 = -45. Results can fall below -180: (-1, -1) gives -135 - 90
    // = -225, the same direction as 135.
    return static_cast<float>(std::atan2(dx, dy) * 180.0 / 3.14159265358979323846) - 90.f;
}

bool Tools::jsonNestingWithin(const std::string& json, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : json) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            // Stray closing brackets do not take the depth below zero, where they would hide later
            // nesting. Bracket kinds are not matched; this checks depth, not validity.
            if (depth > 0) --depth;
        }
    }
    return true;
}
