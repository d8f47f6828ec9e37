#pragma once
// Where GL ES 2 draws: an off-screen EGL surface (headless, Mesa's software rasteriser when there is no GPU)
// or a window (engine/window/sdl/SdlWindow). The backend only needs make-current, swap and the size.
#include <memory>
#include <string>

namespace engine {
namespace gles2 {

class GLContext {
public:
    virtual ~GLContext() = default;
    virtual bool makeCurrent() = 0;
    virtual void swapBuffers() = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // True for an on-screen window.
    virtual bool isWindow() const = 0;
    // The GL renderer string of the context, for logs.
    virtual std::string describe() const;
};

// An off-screen context of the given pixel size with 8-bit RGBA, depth 24 and stencil 8.
// Tries EGL's surfaceless platform, then the default display; returns null with a logged error
// when no context can be had.
class EglOffscreenContext : public GLContext {
public:
    static std::unique_ptr<EglOffscreenContext> create(int width, int height);
    ~EglOffscreenContext() override;

    bool makeCurrent() override;
    // There is nothing to show: waits until the frame's drawing is done, so that each frame's GL work
    // (the software rasteriser's too) is finished in its frame instead of queueing up behind it.
    void swapBuffers() override;
    int getWidth() const override { return width_; }
    int getHeight() const override { return height_; }
    bool isWindow() const override { return false; }
    // Replaces the pbuffer with one of the new size.
    bool resize(int width, int height);

private:
    EglOffscreenContext() = default;
    void* display_ = nullptr;
    void* config_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace gles2
}  // namespace engine
