#pragma once
// Value: one setting of a loosely typed map (int, float, double, bool or string), readable as any of
// those kinds: numbers and booleans convert to each other, strings read as numbers ("12.5"; anything
// else reads 0) and as booleans ("true", "1"; everything else false), and everything writes as text.
#include <string>
#include <unordered_map>

namespace engine {

class Value {
public:
    enum class Type { NONE, INTEGER, FLOAT, DOUBLE, BOOLEAN, STRING };

    Value() = default;
    Value(int v) : type_(Type::INTEGER), i_(v) {}                 // NOLINT: implicit by design
    Value(float v) : type_(Type::FLOAT), d_(v) {}                 // NOLINT
    Value(double v) : type_(Type::DOUBLE), d_(v) {}               // NOLINT
    Value(bool v) : type_(Type::BOOLEAN), b_(v) {}                // NOLINT
    Value(const char* v) : type_(Type::STRING), s_(v ? v : "") {}  // NOLINT
    Value(std::string v) : type_(Type::STRING), s_(std::move(v)) {}  // NOLINT

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }
    int asInt() const;
    float asFloat() const { return float(asDouble()); }
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    static const Value Null;

private:
    Type type_ = Type::NONE;
    int i_ = 0;
    double d_ = 0;
    bool b_ = false;
    std::string s_;
};

using ValueMap = std::unordered_map<std::string, Value>;

}  // namespace engine
