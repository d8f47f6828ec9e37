#pragma once
// The drawing device that textures and programs use, and whether its context is current on this thread
// (only then do textures and programs make their objects). The gles2 backend installs its device and sets
// it current when it makes its context current. When the context is lost and made again, every texture
// and program notices on its next use (its handle is no longer ready) and hands its data in again, and the
// renderer posts the custom event "event_renderer_recreated" so nodes with their own objects can rebuild
// them. No GL is named here: GL calls live in engine/render/gles2.
#include <cstdint>
#include <string>

#include "engine/render/GpuDevice.h"

namespace engine {

class GLDevice {
public:
    // Set by the backend renderer when it makes its context current / drops it.
    static void setContextCurrent(bool current);
    static bool isContextCurrent();
    // The backend's device (installed once by the backend; not owned).
    static void setDevice(GpuDevice* device);
    // The device while its context is current, else null.
    static GpuDevice* current();
    // Extension query (false without a context).
    static bool hasExtension(const std::string& name);
    static int maxTextureSize();
    // Whether vertex array objects may be shared between contexts and used by nodes with their own
    // buffers. The GL ES 2 backend does not use them: always false, so such nodes set their attribute
    // pointers on every draw.
    static bool supportsShareableVAO() { return false; }
};

// The name of the custom event posted after the backend's objects are made again.
extern const char* const kEventRendererRecreated;

}  // namespace engine
