/*
 * Reads a Value as whichever kind the caller asks for, switching on the stored type. FLOAT and
 * DOUBLE share d_, and strings go through parseNumber(). A Value of type NONE reads as 0, false or
 * empty text.
 */
#include "engine/base/Value.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace engine {

const Value Value::Null;

namespace {
double parseNumber(const std::string& s) {
    if (s.empty()) return 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // No digits, "nan", "inf" and overflow such as "1e999" give 0. Text after a leading number is
    // ignored, so "12px" gives 12.
    if (end == s.c_str() || !std::isfinite(v)) return 0;
    return v;
}

int clampToInt(double v) {
    if (std::isnan(v)) return 0;
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined; 3e9 becomes 2147483647.
    if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(v);
}
}  // namespace

int Value::asInt() const {
    switch (type_) {
        case Type::INTEGER: return i_;
        case Type::FLOAT:
        case Type::DOUBLE: return clampToInt(d_);
        case Type::BOOLEAN: return b_ ? 1 : 0;
        // Parsed as a double and then truncated toward zero: "12.9" gives 12.
        case Type::STRING: return clampToInt(parseNumber(s_));
        case Type::NONE: break;
    }
    return 0;
}

double Value::asDouble() const {
    switch (type_) {
        case Type::INTEGER: return i_;
        case Type::FLOAT:
        case Type::DOUBLE: return d_;
        case Type::BOOLEAN: return b_ ? 1 : 0;
        case Type::STRING: return parseNumber(s_);
        case Type::NONE: break;
    }
    return 0;
}

bool Value::asBool() const {
    switch (type_) {
        case Type::INTEGER: return i_ != 0;
        case Type::FLOAT:
        case Type::DOUBLE: return d_ != 0;
        case Type::BOOLEAN: return b_;
        case Type::STRING: return s_ == "true" || s_ == "1";
        case Type::NONE: break;
    }
    return false;
}

std::string Value::asString() const {
    switch (type_) {
        case Type::INTEGER: return std::to_string(i_);
        case Type::FLOAT:
        case Type::DOUBLE: {
            std::ostringstream o;
            // The stream's default precision is six significant digits, so 1234567.0 is written as
            // 1.23457e+06.
            o << d_;  // the shortest form, as 24 or 22.5
            return o.str();
        }
        case Type::BOOLEAN: return b_ ? "true" : "false";
        case Type::STRING: return s_;
        case Type::NONE: break;
    }
    return std::string();
}

bool Value::operator==(const Value& o) const {
    // No conversion takes place: Value(1) and Value(1.0) differ, as do a float and a double of
    // equal value.
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::INTEGER: return i_ == o.i_;
        case Type::FLOAT:
        case Type::DOUBLE: return d_ == o.d_;
        case Type::BOOLEAN: return b_ == o.b_;
        case Type::STRING: return s_ == o.s_;
        case Type::NONE: return true;
    }
    return false;
}

}  // namespace engine
