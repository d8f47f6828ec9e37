#pragma once
// The game's requests encode their values with the framework's percent-encoding (qelCore/tools/UrlEncode.h).
#include "qelCore/tools/UrlEncode.h"

namespace qel {
using fw::urlDecode;
using fw::urlEncode;
}  // namespace qel
