// The desktop host: runs the engine headless (or in a window) on the demo content.
#include <cstdio>

#include "engine/base/Log.h"
#include "host/HostJvm.h"

namespace host {
bool wantsPlayerDump(int argc, char** argv);
int runPlayerDump(int argc, char** argv, const char* assetsDir);
}  // namespace host

int main(int argc, char** argv) {
    if (host::wantsPlayerDump(argc, argv)) return host::runPlayerDump(argc, argv, GD_ASSETS_DIR);
    engine::log("glimmerdeep: assets in %s", GD_ASSETS_DIR);
    host::startPlatformSdk(GD_ASSETS_DIR);
    host::stopPlatformSdk();
    return 0;
}
