#include "engine/text/BitmapFontData.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
constexpr size_t kMaxLine = 4096;
constexpr int kMaxCoord = 16384;

// Splits `key=value key="quoted value"` pairs.
bool splitPairs(const std::string& line, std::string& tag, std::map<std::string, std::string>& kv) {
    size_t i = 0, n = line.size();
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t s = i;
    while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
    tag = line.substr(s, i - s);
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= n) break;
        size_t ks = i;
        while (i < n && line[i] != '=' && line[i] != ' ') ++i;
        std::string key = line.substr(ks, i - ks);
        if (i >= n || line[i] != '=') {
            kv[key] = "";
            continue;
        }
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t vs = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(vs, i - vs);
        }
        kv[key] = value;
    }
    return true;
}

bool toInt(const std::map<std::string, std::string>& kv, const char* key, long long& out, bool required) {
    auto it = kv.find(key);
    if (it == kv.end()) return !required;
    const char* s = it->second.c_str();
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    if (end == s || errno == ERANGE || v > INT_MAX || v < INT_MIN) return false;
    out = v;
    return true;
}

bool inRange(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }
}  // namespace

bool parseBitmapFont(const char* data, size_t size, BitmapFontData& out) {
    out = BitmapFontData();
    GD_FAIL_IF(!data || size == 0, "fnt: empty file");
    if (size >= 3 && data[0] == 'B' && data[1] == 'M' && data[2] == 'F') {
        return GD_FAIL("fnt: binary bitmap fonts are not supported; write the text form");
    }
    bool haveCommon = false;
    size_t pos = 0, lineNo = 0;
    while (pos < size) {
        const char* nl = static_cast<const char*>(std::memchr(data + pos, '\n', size - pos));
        size_t end = nl ? size_t(nl - data) : size;
        ++lineNo;
        GD_FAIL_IF(end - pos > kMaxLine, "fnt: line %zu is too long", lineNo);
        std::string line(data + pos, end - pos);
        pos = end + 1;
        GD_FAIL_IF(line.find('\0') != std::string::npos, "fnt: line %zu holds a NUL byte", lineNo);
        std::string tag;
        std::map<std::string, std::string> kv;
        GD_FAIL_IF(!splitPairs(line, tag, kv), "fnt: line %zu has an open quote", lineNo);
        long long v = 0;
        if (tag == "info") {
            out.face = kv.count("face") ? kv["face"] : "";
            if (toInt(kv, "size", v, false)) out.size = int(v);
        } else if (tag == "common") {
            long long lh = 0, base = 0, sw = 0, sh = 0, pages = 1;
            if (!toInt(kv, "lineHeight", lh, true) || !toInt(kv, "base", base, false) ||
                !toInt(kv, "scaleW", sw, true) || !toInt(kv, "scaleH", sh, true) || !toInt(kv, "pages", pages, false) ||
                !inRange(lh, 0, kMaxCoord) || !inRange(base, -kMaxCoord, kMaxCoord) || !inRange(sw, 1, kMaxCoord) ||
                !inRange(sh, 1, kMaxCoord) || !inRange(pages, 0, kMaxBitmapPages)) {
                return GD_FAIL("fnt: bad \"common\" line %zu", lineNo);
            }
            out.lineHeight = int(lh);
            out.base = int(base);
            out.scaleW = int(sw);
            out.scaleH = int(sh);
            out.pages.resize(size_t(pages));
            haveCommon = true;
        } else if (tag == "page") {
            long long id = 0;
            if (!haveCommon || !toInt(kv, "id", id, true) || !inRange(id, 0, kMaxBitmapPages - 1) ||
                !kv.count("file") || kv["file"].empty()) {
                return GD_FAIL("fnt: bad \"page\" line %zu", lineNo);
            }
            if (size_t(id) >= out.pages.size()) out.pages.resize(size_t(id) + 1);
            out.pages[size_t(id)] = kv["file"];
        } else if (tag == "char") {
            long long id, x, y, w, h, xo = 0, yo = 0, xa = 0, page = 0;
            if (!haveCommon || !toInt(kv, "id", id, true) || !toInt(kv, "x", x, true) || !toInt(kv, "y", y, true) ||
                !toInt(kv, "width", w, true) || !toInt(kv, "height", h, true) || !toInt(kv, "xoffset", xo, false) ||
                !toInt(kv, "yoffset", yo, false) || !toInt(kv, "xadvance", xa, false) ||
                !toInt(kv, "page", page, false) || !inRange(id, 0, 0x10FFFF) || !inRange(x, 0, out.scaleW) ||
                !inRange(y, 0, out.scaleH) || !inRange(w, 0, out.scaleW - x) || !inRange(h, 0, out.scaleH - y) ||
                !inRange(xo, -kMaxCoord, kMaxCoord) || !inRange(yo, -kMaxCoord, kMaxCoord) ||
                !inRange(xa, -kMaxCoord, kMaxCoord) || !inRange(page, 0, kMaxBitmapPages - 1)) {
                return GD_FAIL("fnt: bad \"char\" line %zu", lineNo);
            }
            if (out.glyphs.size() >= kMaxBitmapGlyphs) {
                return GD_FAIL("fnt: more than %zu characters", kMaxBitmapGlyphs);
            }
            BitmapGlyph g;
            g.id = uint32_t(id);
            g.x = int(x);
            g.y = int(y);
            g.width = int(w);
            g.height = int(h);
            g.xOffset = int(xo);
            g.yOffset = int(yo);
            g.xAdvance = int(xa);
            g.page = int(page);
            out.glyphs[g.id] = g;
        } else if (tag == "kerning") {
            long long a, b, amount;
            if (!toInt(kv, "first", a, true) || !toInt(kv, "second", b, true) || !toInt(kv, "amount", amount, true) ||
                !inRange(a, 0, 0x10FFFF) || !inRange(b, 0, 0x10FFFF) || !inRange(amount, -kMaxCoord, kMaxCoord)) {
                return GD_FAIL("fnt: bad \"kerning\" line %zu", lineNo);
            }
            GD_FAIL_IF(out.kernings.size() >= kMaxBitmapGlyphs * 4, "fnt: too many kerning pairs");
            out.kernings[(uint64_t(a) << 32) | uint64_t(b)] = int(amount);
        }
        // "chars", "kernings" counts and unknown lines are not needed.
    }
    GD_FAIL_IF(!haveCommon, "fnt: no \"common\" line");
    for (auto& [id, g] : out.glyphs) {
        if (size_t(g.page) >= out.pages.size() || out.pages[size_t(g.page)].empty()) {
            return GD_FAIL("fnt: character %u uses page %d, which has no file", id, g.page);
        }
    }
    return true;
}

}  // namespace engine
