#include "engine/render/GLDevice.h"

#include <GLES2/gl2.h>

#include <atomic>

namespace engine {

const char* const kEventRendererRecreated = "event_renderer_recreated";

namespace {
bool gCurrent = false;
uint32_t gGeneration = 1;
}  // namespace

void GLDevice::setContextCurrent(bool current) { gCurrent = current; }
bool GLDevice::isContextCurrent() { return gCurrent; }
uint32_t GLDevice::generation() { return gGeneration; }
void GLDevice::bumpGeneration() { ++gGeneration; }

bool GLDevice::hasExtension(const std::string& name) {
    if (!gCurrent) return false;
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!ext) return false;
    std::string all = std::string(" ") + ext + " ";
    return all.find(" " + name + " ") != std::string::npos;
}

int GLDevice::maxTextureSize() {
    if (!gCurrent) return 4096;
    GLint v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    return v > 0 ? v : 2048;
}

}  // namespace engine
