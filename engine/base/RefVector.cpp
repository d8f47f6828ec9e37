#include "engine/base/RefVector.h"

#include <cstdlib>

namespace engine {

int RefString::intValue() const { return static_cast<int>(std::strtol(s_.c_str(), nullptr, 10)); }
float RefString::floatValue() const { return std::strtof(s_.c_str(), nullptr); }
bool RefString::boolValue() const { return !s_.empty() && s_ != "0" && s_ != "false"; }

}  // namespace engine
