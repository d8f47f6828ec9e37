// The desktop host: runs the engine headless (or in a window) on the demo content.
#include <cstdio>

#include "engine/base/Log.h"
#include "host/HostJvm.h"

int main(int argc, char** argv) {
    engine::log("glimmerdeep: assets in %s", GD_ASSETS_DIR);
    host::startPlatformSdk(GD_ASSETS_DIR);
    host::stopPlatformSdk();
    return 0;
}
