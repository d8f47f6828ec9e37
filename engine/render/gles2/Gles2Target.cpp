/*
 * Builds an off-screen target around a texture and copies drawn pixels back into an Image. attach
 * creates the GL objects and bind selects them, first calling attach again when there is no frame
 * buffer or the device generation has moved on. The generation stored beside the names tells
 * release whether they may still be deleted. The calls act on the GL context that is current at
 * the time.
 */
#include "engine/render/gles2/Gles2Target.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <vector>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/render/GLDevice.h"
#include "engine/render/gles2/Gles2Device.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace gles2 {

FrameBuffer::~FrameBuffer() { release(); }

void FrameBuffer::release() {
    // Names made under another generation, or met with no context current, are only forgotten: a
    // delete could hit objects of a newer context that reuse the same numbers. colour_ is kept so
    // bind can rebuild.
    if (fbo_ && glGeneration_ == Gles2Device::generation() && GLDevice::isContextCurrent()) {
        glDeleteFramebuffers(1, &fbo_);
        if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
    }
    fbo_ = depthStencil_ = 0;
}

bool FrameBuffer::attach(Texture2D* colour) {
    release();
    // Stored before the checks, so after a failed attach a later bind tries again with this
    // texture.
    colour_ = colour;
    if (!colour || !GLDevice::isContextCurrent()) return false;
    unsigned tex = colour->getName();
    if (!tex) return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glGenRenderbuffers(1, &depthStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, colour->getPixelsWide(), colour->getPixelsHigh());
    // Core ES 2.0 has no combined attachment point, so the one packed buffer is attached twice.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    // Set before the failure path, because release deletes the new names only when the generation
    // matches.
    glGeneration_ = Gles2Device::generation();
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logError("FrameBuffer: incomplete (0x%x) for a %dx%d texture", status, colour->getPixelsWide(),
                 colour->getPixelsHigh());
        release();
        return false;
    }
    return true;
}

bool FrameBuffer::bind() {
    if (!colour_) return false;
    if (!fbo_ || glGeneration_ != Gles2Device::generation()) {
        fbo_ = depthStencil_ = 0;
        if (!attach(colour_.get())) return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, colour_->getPixelsWide(), colour_->getPixelsHigh());
    return true;
}

unsigned currentFrameBuffer() {
    GLint v = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &v);
    return unsigned(v);
}

void bindFrameBuffer(unsigned fbo) { glBindFramebuffer(GL_FRAMEBUFFER, fbo); }

bool readPixels(int x, int y, int width, int height, Image& out) {
    if (!GLDevice::isContextCurrent() || width <= 0 || height <= 0 || width > Image::kMaxDimension ||
        height > Image::kMaxDimension) {
        logError("readPixels: no context or bad size %dx%d", width, height);
        return false;
    }
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    if (glGetError() != GL_NO_ERROR) {
        logError("readPixels: GL error");
        return false;
    }
    if (!out.initWithRawData(px.data(), width, height, true)) return false;
    // GL returns the bottom row first.
    out.flipVertical();
    return true;
}

}  // namespace gles2
}  // namespace engine
