#pragma once
// A reader of XML property lists (dict, array, string, integer, real, true, false, date and data kept as
// text). Bounded: nesting depth, element count and text size are limited; bad input gives false and a
// logged error.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class PlistValue {
public:
    enum class Type { Null, String, Integer, Real, Bool, Array, Dict };

    Type type() const { return type_; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }
    bool isNull() const { return type_ == Type::Null; }

    // Conversions are lenient, as sheet tools write numbers both as <real> and <string>.
    std::string asString() const;
    double asDouble(double fallback = 0) const;
    long long asInt(long long fallback = 0) const;
    bool asBool(bool fallback = false) const;

    const std::map<std::string, PlistValue>& dict() const { return dict_; }
    const std::vector<PlistValue>& array() const { return array_; }
    // A member of a dict; a null value when absent.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const { return dict_.count(key) != 0; }

    static PlistValue makeString(std::string s, Type t = Type::String);
    static PlistValue makeBool(bool b);

    friend class PlistParser;

private:
    Type type_ = Type::Null;
    std::string text_;
    bool bool_ = false;
    std::map<std::string, PlistValue> dict_;
    std::vector<PlistValue> array_;
};

struct PlistLimits {
    size_t maxBytes = 16 * 1024 * 1024;
    int maxDepth = 32;
    size_t maxElements = 1000000;
};

// Parses the text of a property list; its root value (normally a dict) goes to out.
bool parsePlist(const char* data, size_t size, PlistValue& out, const PlistLimits& limits = PlistLimits());

// "{1,2}" -> (1, 2); "{{1,2},{3,4}}" -> (1, 2, 3, 4). False when the text has another shape.
bool parsePlistVec2(const std::string& text, float& x, float& y);
bool parsePlistRect(const std::string& text, float& x, float& y, float& w, float& h);

}  // namespace engine
