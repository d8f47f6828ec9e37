/*
 * Turns a ".fnt" file in text, XML or binary form into a BitmapFontData. parseBitmapFont picks the
 * form from the first bytes and runs the matching reader. Each reader breaks its input into
 * records, a tag with string keys and values, and hands them one by one to a FontBuilder, which
 * checks the ranges and fills the output. "common" has to come before "page" and "char" records,
 * because glyph rectangles are measured against its page size. The readers end with finish(),
 * which checks what is known only once all records are in; a failure anywhere leaves the output
 * empty.
 */
#include "engine/text/BitmapFontData.h"

#include <tinyxml2.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/base/ParseInt.h"

namespace engine {

namespace {
// In bytes, without the newline; applies to the text form.
constexpr size_t kMaxLine = 4096;
// Limits page sides, offsets, advances and kerning amounts, so the later casts from long long to
// int lose nothing.
constexpr int kMaxCoord = 16384;

// Splits `key=value key="quoted value"` pairs.
bool splitPairs(const std::string& line, std::string& tag, std::map<std::string, std::string>& kv) {
    size_t i = 0, n = line.size();
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t s = i;
    while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
    tag = line.substr(s, i - s);
    // Each pass takes one pair: "char id=65 x=2" gives the tag "char", then id -> "65" and x ->
    // "2". A key given twice keeps its last value.
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= n) break;
        size_t ks = i;
        while (i < n && line[i] != '=' && line[i] != ' ') ++i;
        std::string key = line.substr(ks, i - ks);
        if (i >= n || line[i] != '=') {
            // A word with no '=' after it becomes a key with an empty value rather than failing
            // the line.
            kv[key] = "";
            continue;
        }
        ++i;
        std::string value;
        // Quotes let a value hold spaces, as in face="My Font". There are no escapes: the next
        // quote ends the value.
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

// A missing optional key succeeds and leaves out untouched, so callers set their default
// beforehand. A key that is present but not a number fails even when it is optional.
bool toInt(const std::map<std::string, std::string>& kv, const char* key, long long& out, bool required) {
    auto it = kv.find(key);
    if (it == kv.end()) return !required;
    return parseInt(it->second, out, INT_MIN, INT_MAX, kIntLikeC);
}

bool inRange(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }


using Record = std::map<std::string, std::string>;

// The records of all three forms ("info", "common", "page", "char", "kerning", with the text form's keys)
// are checked and taken here, so every form meets the same bounds.
class FontBuilder {
public:
    explicit FontBuilder(BitmapFontData& out) : out_(out) { out_ = BitmapFontData(); }

    // `where` names the record in messages ("line 3", "element 7", "block 4").
    bool take(const std::string& tag, Record& kv, const std::string& where) {
        long long v = 0;
        if (tag == "info") {
            known_ = true;
            // Nothing in "info" can fail the font: a missing name or size just leaves the field at
            // its default.
            out_.face = kv.count("face") ? kv["face"] : "";
            if (toInt(kv, "size", v, false)) out_.size = int(v);
        } else if (tag == "common") {
            known_ = true;
            // The initial values stand for absent optional keys: base 0 and one page.
            long long lh = 0, base = 0, sw = 0, sh = 0, pages = 1;
            if (!toInt(kv, "lineHeight", lh, true) || !toInt(kv, "base", base, false) ||
                !toInt(kv, "scaleW", sw, true) || !toInt(kv, "scaleH", sh, true) || !toInt(kv, "pages", pages, false) ||
                !inRange(lh, 0, kMaxCoord) || !inRange(base, -kMaxCoord, kMaxCoord) || !inRange(sw, 1, kMaxCoord) ||
                !inRange(sh, 1, kMaxCoord) || !inRange(pages, 0, kMaxBitmapPages)) {
                return GD_FAIL("fnt: bad \"common\" %s", where.c_str());
            }
            out_.lineHeight = int(lh);
            out_.base = int(base);
            out_.scaleW = int(sw);
            out_.scaleH = int(sh);
            // The names start empty and are filled by "page" records; finish() refuses characters
            // on a page that is still unnamed.
            out_.pages.resize(size_t(pages));
            haveCommon_ = true;
        } else if (tag == "page") {
            long long id = 0;
            if (!haveCommon_ || !toInt(kv, "id", id, true) || !inRange(id, 0, kMaxBitmapPages - 1) ||
                !kv.count("file") || kv["file"].empty()) {
                return GD_FAIL("fnt: bad \"page\" %s", where.c_str());
            }
            // Ids may go beyond the count in "common": with pages=1, id=3 grows the list to four
            // entries, and those in between stay empty until their own records come.
            if (size_t(id) >= out_.pages.size()) out_.pages.resize(size_t(id) + 1);
            out_.pages[size_t(id)] = kv["file"];
        } else if (tag == "char") {
            // The required values start unset; the || chain stops at the first failed toInt, so no
            // range test reads one that was not parsed. Width and height are limited to what is
            // left of the page: with scaleW 256 and x 250, a width of 6 passes and 7 fails.
            long long id, x, y, w, h, xo = 0, yo = 0, xa = 0, page = 0;
            if (!haveCommon_ || !toInt(kv, "id", id, true) || !toInt(kv, "x", x, true) || !toInt(kv, "y", y, true) ||
                !toInt(kv, "width", w, true) || !toInt(kv, "height", h, true) || !toInt(kv, "xoffset", xo, false) ||
                !toInt(kv, "yoffset", yo, false) || !toInt(kv, "xadvance", xa, false) ||
                !toInt(kv, "page", page, false) || !inRange(id, 0, 0x10FFFF) || !inRange(x, 0, out_.scaleW) ||
                !inRange(y, 0, out_.scaleH) || !inRange(w, 0, out_.scaleW - x) || !inRange(h, 0, out_.scaleH - y) ||
                !inRange(xo, -kMaxCoord, kMaxCoord) || !inRange(yo, -kMaxCoord, kMaxCoord) ||
                !inRange(xa, -kMaxCoord, kMaxCoord) || !inRange(page, 0, kMaxBitmapPages - 1)) {
                return GD_FAIL("fnt: bad \"char\" %s", where.c_str());
            }
            // Tested before the insert, so a full table refuses even a repeated id. Below the
            // limit, a repeated id replaces the earlier glyph.
            if (out_.glyphs.size() >= kMaxBitmapGlyphs) {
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
            out_.glyphs[g.id] = g;
        } else if (tag == "kerning") {
            long long a, b, amount;
            if (!toInt(kv, "first", a, true) || !toInt(kv, "second", b, true) || !toInt(kv, "amount", amount, true) ||
                !inRange(a, 0, 0x10FFFF) || !inRange(b, 0, 0x10FFFF) || !inRange(amount, -kMaxCoord, kMaxCoord)) {
                return GD_FAIL("fnt: bad \"kerning\" %s", where.c_str());
            }
            GD_FAIL_IF(out_.kernings.size() >= kMaxBitmapGlyphs * 4, "fnt: too many kerning pairs");
            // Packs the pair as BitmapFontData::kerning() looks it up, first in the upper 32 bits:
            // 65 and 86 give (65 << 32) | 86. The order matters, so 86 before 65 is another entry.
            out_.kernings[(uint64_t(a) << 32) | uint64_t(b)] = int(amount);
        }
        // "chars", "kernings" counts and unknown records are not needed.
        return true;
    }

    bool finish() {
        // Two flags tell two failures apart: neither "info" nor "common" seen means the input is
        // no font at all, while "info" alone means an incomplete one.
        GD_FAIL_IF(!known_ && !haveCommon_, "fnt: not a bitmap font in any form read (text, XML, binary)");
        GD_FAIL_IF(!haveCommon_, "fnt: no \"common\" line");
        // Has to wait for the end, since a "page" record may follow the characters that use it.
        // Characters without pixels, such as a space, need a named page as well.
        for (auto& [id, g] : out_.glyphs) {
            if (size_t(g.page) >= out_.pages.size() || out_.pages[size_t(g.page)].empty()) {
                return GD_FAIL("fnt: character %u uses page %d, which has no file", id, g.page);
            }
        }
        return true;
    }

private:
    // Written in place: the caller's object must outlive the builder and holds partial data until
    // finish() succeeds.
    BitmapFontData& out_;
    bool haveCommon_ = false;
    bool known_ = false;
};

bool parseText(const char* data, size_t size, FontBuilder& font) {
    size_t pos = 0, lineNo = 0;
    while (pos < size) {
        // The search is bounded by the bytes left, so the buffer needs no terminator. Without a
        // further newline the rest of the buffer is the last line.
        const char* nl = static_cast<const char*>(std::memchr(data + pos, '\n', size - pos));
        size_t end = nl ? size_t(nl - data) : size;
        ++lineNo;
        GD_FAIL_IF(end - pos > kMaxLine, "fnt: line %zu is too long", lineNo);
        std::string line(data + pos, end - pos);
        // Steps over the newline. After an unterminated last line pos becomes size + 1, which also
        // ends the loop.
        pos = end + 1;
        GD_FAIL_IF(line.find('\0') != std::string::npos, "fnt: line %zu holds a NUL byte", lineNo);
        std::string tag;
        Record kv;
        GD_FAIL_IF(!splitPairs(line, tag, kv), "fnt: line %zu has an open quote", lineNo);
        // Blank lines arrive here with an empty tag, which take() ignores like other unknown
        // records.
        if (!font.take(tag, kv, "line " + std::to_string(lineNo))) return false;
    }
    return font.finish();
}

// <font><info/><common/><pages><page/></pages><chars><char/></chars><kernings><kerning/></kernings></font>
bool parseXml(const char* data, size_t size, FontBuilder& font) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(data, size) != tinyxml2::XML_SUCCESS) {
        return GD_FAIL("fnt: the XML form is not well-formed: %s", doc.ErrorStr() ? doc.ErrorStr() : "?");
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    GD_FAIL_IF(!root || std::strcmp(root->Name(), "font") != 0, "fnt: the XML form has no <font> root");
    size_t n = 0;
    // Attributes become the same key/value record the text form yields. The number in messages
    // counts records handed over, not the container elements around them.
    auto take = [&](const tinyxml2::XMLElement* e) {
        Record kv;
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) kv[a->Name()] = a->Value();
        return font.take(e->Name(), kv, "element " + std::to_string(++n));
    };
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // The three containers are opened and their children taken; other children of the root are
        // records themselves. Document order is kept, so <common> must stand before <pages> and
        // <chars>.
        const char* name = e->Name();
        if (!std::strcmp(name, "pages") || !std::strcmp(name, "chars") || !std::strcmp(name, "kernings")) {
            for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
                if (!take(c)) return false;
        } else if (!take(e)) {
            return false;
        }
    }
    return font.finish();
}

// Version 3 of the binary form: "BMF", 3, then blocks { u8 type; u32 size; bytes }, little-endian:
// 1 info (i16 size, 12 bytes, name), 2 common (u16 lineHeight, base, scaleW, scaleH, pages, 5 bytes),
// 3 page names (NUL-terminated), 4 chars (20 bytes each), 5 kerning pairs (10 bytes each).
bool parseBinary(const uint8_t* data, size_t size, FontBuilder& font) {
    // The size test comes first, so the version byte is read only if it exists; a file of just
    // "BMF" is reported as version -1.
    GD_FAIL_IF(size < 4 || data[3] != 3, "fnt: binary form version %d is not 3", size < 4 ? -1 : int(data[3]));
    auto u16 = [](const uint8_t* p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); };
    // Reads the 16 bits as signed: the bytes FE FF give 0xFFFE, which is -2. Sizes, offsets,
    // advances and kerning amounts may be negative.
    auto i16 = [&](const uint8_t* p) { return int(int16_t(u16(p))); };
    auto u32 = [](const uint8_t* p) {
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    };
    // Numbers go back to text so that binary records pass through the same parsing and bounds in
    // take() as the other forms.
    auto str = [](auto v) { return std::to_string(v); };
    size_t pos = 4;
    int blockNo = 0;
    while (pos < size) {
        ++blockNo;
        GD_FAIL_IF(size - pos < 5, "fnt: binary block %d is cut short", blockNo);
        const int type = data[pos];
        const uint32_t len = u32(data + pos + 1);
        pos += 5;
        // Compared with the bytes left rather than by adding len to pos, which could wrap where
        // size_t has 32 bits. The subtraction cannot go below zero, as the five header bytes were
        // checked above.
        GD_FAIL_IF(len > size - pos, "fnt: binary block %d claims %u bytes, %zu are left", blockNo, len, size - pos);
        const uint8_t* b = data + pos;
        pos += len;
        const std::string where = "block " + str(blockNo);
        if (type == 1) {
            GD_FAIL_IF(len < 14, "fnt: binary info block is cut short");
            const uint8_t* name = b + 14;
            // The name starts after the 14 fixed bytes. Without a NUL it runs to the end of the
            // block, so it never takes bytes of the next one.
            const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(name, 0, len - 14));
            Record kv{{"size", str(i16(b))},
                      {"face", std::string(reinterpret_cast<const char*>(name), nul ? size_t(nul - name) : len - 14)}};
            if (!font.take("info", kv, where)) return false;
        } else if (type == 2) {
            GD_FAIL_IF(len < 15, "fnt: binary common block is cut short");
            Record kv{{"lineHeight", str(u16(b))}, {"base", str(u16(b + 2))}, {"scaleW", str(u16(b + 4))},
                      {"scaleH", str(u16(b + 6))}, {"pages", str(u16(b + 8))}};
            if (!font.take("common", kv, where)) return false;
        } else if (type == 3) {
            size_t at = 0;
            // Ids are not stored but follow from the order: "a.png", NUL, "b.png", NUL gives id 0
            // at offset 0 and id 1 at offset 6. An empty name is refused by take().
            for (int id = 0; at < len; ++id) {
                const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(b + at, 0, len - at));
                GD_FAIL_IF(!nul, "fnt: binary page name %d has no end", id);
                Record kv{{"id", str(id)}, {"file", std::string(reinterpret_cast<const char*>(b + at), size_t(nul - (b + at)))}};
                if (!font.take("page", kv, where)) return false;
                at = size_t(nul - b) + 1;
            }
        } else if (type == 4) {
            GD_FAIL_IF(len % 20 != 0, "fnt: binary chars block of %u bytes is not whole characters", len);
            // The length is a multiple of 20 here, so each step has a whole character to read. An
            // id above INT_MAX fails in toInt instead of turning negative.
            for (const uint8_t* c = b; c < b + len; c += 20) {
                Record kv{{"id", str(u32(c))},         {"x", str(u16(c + 4))},        {"y", str(u16(c + 6))},
                          {"width", str(u16(c + 8))},  {"height", str(u16(c + 10))},  {"xoffset", str(i16(c + 12))},
                          {"yoffset", str(i16(c + 14))}, {"xadvance", str(i16(c + 16))}, {"page", str(unsigned(c[18]))}};
                if (!font.take("char", kv, where)) return false;
            }
        } else if (type == 5) {
            GD_FAIL_IF(len % 10 != 0, "fnt: binary kerning block of %u bytes is not whole pairs", len);
            // Both ids take four bytes and the signed amount two, which makes the 10 bytes of a
            // pair.
            for (const uint8_t* k = b; k < b + len; k += 10) {
                Record kv{{"first", str(u32(k))}, {"second", str(u32(k + 4))}, {"amount", str(i16(k + 8))}};
                if (!font.take("kerning", kv, where)) return false;
            }
        }
        // Unknown block types are skipped.
    }
    return font.finish();
}

}  // namespace

bool parseBitmapFont(const char* data, size_t size, BitmapFontData& out) {
    // Cleared before the first check, so even an empty input leaves nothing of an earlier font in
    // out.
    out = BitmapFontData();
    GD_FAIL_IF(!data || size == 0, "fnt: empty file");
    FontBuilder font(out);
    bool ok;
    // The signature is tested before the text forms, because binary data must not be searched for
    // lines or tags.
    if (size >= 3 && data[0] == 'B' && data[1] == 'M' && data[2] == 'F') {
        ok = parseBinary(reinterpret_cast<const uint8_t*>(data), size, font);
    } else {
        size_t i = 0;
        if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) i = 3;  // a byte-order mark
        while (i < size && std::isspace(static_cast<unsigned char>(data[i]))) ++i;
        // The first byte that is not white space decides: '<' means XML, anything else text. Input
        // that is no font at all thus ends in the text reader, where finish() rejects it for lack
        // of known records.
        ok = i < size && data[i] == '<' ? parseXml(data + i, size - i, font) : parseText(data, size, font);
    }
    // Drops the records taken before the failure, so callers see either a whole font or an empty
    // one.
    if (!ok) out = BitmapFontData();
    return ok;
}

}  // namespace engine
