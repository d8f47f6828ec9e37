/*
 * Keeps one process-wide device pointer and a current flag; the device is handed out only while
 * both are set, so callers test current() for null.
 */
#include "engine/render/GLDevice.h"

namespace engine {

const char* const kEventRendererRecreated = "event_renderer_recreated";

namespace {
bool gCurrent = false;
GpuDevice* gDevice = nullptr;
}  // namespace

void GLDevice::setContextCurrent(bool current) { gCurrent = current; }
bool GLDevice::isContextCurrent() { return gCurrent && gDevice; }
void GLDevice::setDevice(GpuDevice* device) { gDevice = device; }
GpuDevice* GLDevice::current() { return isContextCurrent() ? gDevice : nullptr; }

bool GLDevice::hasExtension(const std::string& name) {
    GpuDevice* d = current();
    return d && d->hasExtension(name);
}

int GLDevice::maxTextureSize() {
    GpuDevice* d = current();
    // Without a current device 4096 is only a fallback, not a measured limit.
    return d ? d->maxTextureSize() : 4096;
}

}  // namespace engine
