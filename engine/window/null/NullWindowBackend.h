#pragma once
// The headless window backend: no window and no device. Its input is what was posted to it; the
// desktop host posts its script's touches and keys here, and the director dispatches them at the input
// step of the tick they are due in.
#include "engine/window/WindowBackend.h"

namespace engine {

class NullWindowBackend : public WindowBackend {
public:
    const char* getName() const override { return "null"; }
};

}  // namespace engine
