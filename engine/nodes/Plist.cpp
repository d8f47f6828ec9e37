/*
 * Turns XML text into a tree of values and converts the leaves when they are asked for. The entry
 * point checks the size, lets tinyxml2 build its document, steps inside the outer element and
 * hands the root to a recursive reader that counts depth and elements. Numbers stay as text in the
 * tree, so a malformed one does not fail the parse but gives the caller's fallback on conversion.
 * The coordinate parsers at the end work on plain strings, apart from the tree.
 */
#include "engine/nodes/Plist.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
// One shared null that outlives the calls, as lookups return a reference. Its dict is empty, so a
// chained lookup through an absent key gives null again.
const PlistValue& nullValue() {
    static const PlistValue v;
    return v;
}
}  // namespace

std::string PlistValue::asString() const {
    switch (type_) {
        case Type::Bool:
            return bool_ ? "true" : "false";
        case Type::String:
        case Type::Integer:
        case Type::Real:
            return text_;
        default:
            return "";
    }
}

// Reads the leading number and ignores what follows, so "12px" gives 12. The fallback covers text
// with no number, "1e999" (out of range) and "nan". errno is cleared first because strtod leaves
// it alone on success.
double PlistValue::asDouble(double fallback) const {
    if (type_ == Type::Bool) return bool_ ? 1 : 0;
    if (type_ != Type::String && type_ != Type::Integer && type_ != Type::Real) return fallback;
    const char* s = text_.c_str();
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s, &end);
    if (end == s || errno == ERANGE || !std::isfinite(v)) return fallback;
    return v;
}

// Goes through asDouble and cuts toward zero: "3.9" gives 3. The bounds lie just inside the range
// of long long, since casting a larger double is undefined.
long long PlistValue::asInt(long long fallback) const {
    double d = asDouble(double(fallback));
    if (d > 9.0e18 || d < -9.0e18) return fallback;
    return static_cast<long long>(d);
}

// Strings are matched exactly, so "yes" or an empty string is false and not the fallback. The
// fallback serves null, arrays and dicts only.
bool PlistValue::asBool(bool fallback) const {
    if (type_ == Type::Bool) return bool_;
    if (type_ == Type::String) return text_ == "true" || text_ == "1" || text_ == "YES";
    if (type_ == Type::Integer || type_ == Type::Real) return asDouble(0) != 0;
    return fallback;
}

const PlistValue& PlistValue::operator[](const std::string& key) const {
    auto it = dict_.find(key);
    return it == dict_.end() ? nullValue() : it->second;
}

PlistValue PlistValue::makeString(std::string s, Type t) {
    PlistValue v;
    v.type_ = t;
    v.text_ = std::move(s);
    return v;
}

PlistValue PlistValue::makeBool(bool b) {
    PlistValue v;
    v.type_ = Type::Bool;
    v.bool_ = b;
    return v;
}

class PlistParser {
public:
    explicit PlistParser(const PlistLimits& l) : limits_(l) {}

    // Fills out from one element and calls itself for members. The root has depth 0, so a limit of
    // 32 allows 33 levels. On failure the root's out can still hold the members read so far;
    // callers must go by the result.
    bool read(const tinyxml2::XMLElement* e, PlistValue& out, int depth) {
        if (depth > limits_.maxDepth) return GD_FAIL_KEEP("plist", nullptr, "nested too deep");
        if (++elements_ > limits_.maxElements) return GD_FAIL_KEEP("plist", nullptr, "too many elements");
        const char* name = e->Name();
        if (!std::strcmp(name, "dict")) {
            out.type_ = PlistValue::Type::Dict;
            // Keys and values are siblings, so each round takes two elements: k is moved onto the
            // value and the loop's step then goes past it. A repeated key keeps its last value.
            // Key elements are not counted against the limit, as read is not called for them.
            for (const tinyxml2::XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
                if (std::strcmp(k->Name(), "key") != 0)
                    return GD_FAIL_KEEP("plist", nullptr, "dict member without <key>");
                const tinyxml2::XMLElement* v = k->NextSiblingElement();
                if (!v) return GD_FAIL_KEEP("plist", nullptr, "<key> without a value");
                const char* key = k->GetText();
                PlistValue value;
                if (!read(v, value, depth + 1)) return false;
                out.dict_[key ? key : ""] = std::move(value);
                k = v;
            }
            return true;
        }
        if (!std::strcmp(name, "array")) {
            out.type_ = PlistValue::Type::Array;
            for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                PlistValue value;
                if (!read(c, value, depth + 1)) return false;
                out.array_.push_back(std::move(value));
            }
            return true;
        }
        // GetText gives null for an element without text, hence the defaults below: an empty
        // string, or "0" for numbers.
        const char* text = e->GetText();
        if (!std::strcmp(name, "string") || !std::strcmp(name, "date") || !std::strcmp(name, "data")) {
            out = PlistValue::makeString(text ? text : "");
            return true;
        }
        if (!std::strcmp(name, "integer")) {
            out = PlistValue::makeString(text ? text : "0", PlistValue::Type::Integer);
            return true;
        }
        if (!std::strcmp(name, "real")) {
            out = PlistValue::makeString(text ? text : "0", PlistValue::Type::Real);
            return true;
        }
        if (!std::strcmp(name, "true") || !std::strcmp(name, "false")) {
            out = PlistValue::makeBool(name[0] == 't');
            return true;
        }
        return GD_FAIL_KEEP("plist", nullptr, "unknown element <%s>", name);
    }

private:
    PlistLimits limits_;
    size_t elements_ = 0;
};

bool parsePlist(const char* data, size_t size, PlistValue& out, const PlistLimits& limits) {
    // Cleared first, so a document refused before reading leaves null and not the caller's old
    // value.
    out = PlistValue();
    GD_FAIL_IF(!data || size == 0, "plist: empty document");
    GD_FAIL_IF(size > limits.maxBytes, "plist: document of %zu bytes is too large", size);
    // tinyxml2 bounds the element depth itself (TINYXML2_MAX_ELEMENT_DEPTH); our reader bounds it again.
    tinyxml2::XMLDocument doc;
    GD_FAIL_IF(doc.Parse(data, size) != tinyxml2::XML_SUCCESS, "plist: XML error: %s", doc.ErrorStr());
    const tinyxml2::XMLElement* root = doc.RootElement();
    GD_FAIL_IF(!root, "plist: no root element");
    // The outer plist element is optional, and only its first child is read.
    if (!std::strcmp(root->Name(), "plist")) root = root->FirstChildElement();
    GD_FAIL_IF(!root, "plist: empty <plist>");
    PlistParser p(limits);
    return p.read(root, out, 0);
}

namespace {
// Collects exactly n numbers. Braces, commas and blanks only separate them, so "{1,2}" and "1,2"
// both give 1 and 2.
bool parseNumbers(const std::string& text, float* v, int n) {
    int found = 0;
    const char* s = text.c_str();
    while (*s && found < n) {
        if ((*s >= '0' && *s <= '9') || *s == '-' || *s == '+' || *s == '.') {
            char* end = nullptr;
            double d = std::strtod(s, &end);
            // A lone sign or dot is not a number; without this return s would not advance and the
            // loop would not end.
            if (end == s) return false;
            if (!std::isfinite(d)) return false;
            v[found++] = float(d);
            s = end;
        } else if (*s == '{' || *s == '}' || *s == ',' || *s == ' ' || *s == '\t') {
            ++s;
        } else {
            return false;
        }
    }
    while (*s == '}' || *s == ' ') ++s;
    // Too few numbers fail on the count. Too many fail on the rest of the text: with n = 2,
    // "{1,2,3}" stops at ",3}".
    return found == n && *s == 0;
}
}  // namespace

// x and y are written only on success, so a caller's defaults survive bad text; the same holds for
// the rectangle below.
bool parsePlistVec2(const std::string& text, float& x, float& y) {
    float v[2];
    if (!parseNumbers(text, v, 2)) return false;
    x = v[0];
    y = v[1];
    return true;
}

bool parsePlistRect(const std::string& text, float& x, float& y, float& w, float& h) {
    float v[4];
    if (!parseNumbers(text, v, 4)) return false;
    x = v[0];
    y = v[1];
    w = v[2];
    h = v[3];
    return true;
}

}  // namespace engine
