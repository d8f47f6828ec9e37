/*
 * Converts the text of a RefString to numbers and to a boolean.
 */
#include "engine/base/RefVector.h"

#include <cstdlib>

#include "engine/base/ParseInt.h"

namespace engine {

// As strtol reads it, narrowed.
int RefString::intValue() const {
    return static_cast<int>(leadingInt(s_, LLONG_MIN, LLONG_MAX));
}
float RefString::floatValue() const { return std::strtof(s_.c_str(), nullptr); }
// The comparison is exact, so "FALSE" and "no" read as true.
bool RefString::boolValue() const { return !s_.empty() && s_ != "0" && s_ != "false"; }

}  // namespace engine
