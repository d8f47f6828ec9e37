#pragma once
// Render targets (frame buffer objects with a colour texture and a depth-stencil buffer) and read-back.
#include <cstdint>

#include "engine/base/Ref.h"

namespace engine {

class Image;
class Texture2D;

namespace gles2 {

class FrameBuffer {
public:
    FrameBuffer() = default;
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // Attaches the texture (made with Texture2D::createRenderTarget) as colour; false when incomplete.
    bool attach(Texture2D* colour);
    // Binds this target and sets the viewport to its size.
    bool bind();
    Texture2D* texture() const { return colour_.get(); }
    void release();

private:
    RefPtr<Texture2D> colour_;
    unsigned fbo_ = 0, depthStencil_ = 0;
    uint32_t glGeneration_ = 0;
};

// The frame buffer bound now (0 = the surface).
unsigned currentFrameBuffer();
void bindFrameBuffer(unsigned fbo);

// Reads the rectangle of the bound frame buffer into a picture with rows top to bottom
// (premultiplied RGBA as drawn).
bool readPixels(int x, int y, int width, int height, Image& out);

}  // namespace gles2
}  // namespace engine
