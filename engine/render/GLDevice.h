#pragma once
// The state the GL objects of the engine share: whether a GL ES 2 context is current on this thread
// (only then do textures and programs create their GL objects), and the generation of GL objects.
// When the context is lost and made again, the generation rises; every texture and program notices
// on its next use and makes its GL object again, and the renderer posts the custom event
// "event_renderer_recreated" so nodes with their own GL objects can rebuild them.
#include <cstdint>
#include <string>

namespace engine {

class GLDevice {
public:
    // Set by the gles2 renderer when it makes its context current / drops it.
    static void setContextCurrent(bool current);
    static bool isContextCurrent();
    // Raised when all GL objects were lost; objects compare it with the generation they were made in.
    static uint32_t generation();
    static void bumpGeneration();
    // GL extension query (false without a context).
    static bool hasExtension(const std::string& name);
    static int maxTextureSize();
    // Whether vertex array objects may be shared between contexts and used by nodes with their own
    // buffers. The GL ES 2 backend does not use them: always false, so such nodes set their attribute
    // pointers on every draw.
    static bool supportsShareableVAO() { return false; }
};

// The name of the custom event posted after GL objects are made again.
extern const char* const kEventRendererRecreated;

}  // namespace engine
