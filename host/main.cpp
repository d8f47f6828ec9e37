// The desktop host: runs the engine headless (or in a window) on the demo content.
#include "DrawHost.h"
#include "engine/base/Log.h"

int main(int argc, char** argv) {
    engine::log("glimmerdeep: assets in %s", GD_ASSETS_DIR);
    return host::runDrawHost(argc, argv);
}
