#pragma once
// The host's own demo, run when no extension provides the game's application: a few boxes with
// actions and a touch handler that reports what it hit.
#include <memory>

#include "Host.h"

namespace gdhost {

std::unique_ptr<engine::Application> makeDemoApplication(HostContext& ctx);

}  // namespace gdhost
