#pragma once
// The GL ES 2 backend of the Renderer: draws a frame's commands into an off-screen EGL surface
// (headless) or a window, with the same code above it as the null backend.
//
// Materials: RenderMaterial::texture is a Texture2D id (Texture2D::getId()); programState, when set, is a
// GLProgramState*; otherwise the built-in program of RenderMaterial::program is used. Consecutive geometry
// with one texture, program state (and its uniform values) and blend is one draw call.
// Clipping uses one stencil bit per nesting level (up to 8) and GL's scissor for rectangles; render targets
// are frame buffer objects (each with its own clips and scissors).
// Custom commands run with the batch flushed; they may issue any GL calls and read projection().
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/gles2/GLContext.h"
#include "engine/render/gles2/Gles2Batcher.h"
#include "engine/render/gles2/Gles2Target.h"

namespace engine {

class Image;
class Texture2D;

class Gles2Renderer : public Renderer {
public:
    // An off-screen renderer of the given frame size; null (logged) when EGL gives no context.
    static std::unique_ptr<Gles2Renderer> createOffscreen(int width, int height);
    // Takes a ready context (a window); null when GL cannot be set up in it.
    static std::unique_ptr<Gles2Renderer> createWithContext(std::unique_ptr<gles2::GLContext> context);
    ~Gles2Renderer() override;

    const char* backendName() const override { return "gles2"; }
    RenderTargetInfo createRenderTarget(int width, int height) override;
    void destroyRenderTarget(uint32_t target) override;
    // The colour texture of a render target (null when unknown).
    Texture2D* getRenderTargetTexture(uint32_t target) const;

    gles2::GLContext* context() const { return context_.get(); }
    int width() const { return context_->getWidth(); }
    int height() const { return context_->getHeight(); }
    void setClearColor(const Color4F& c) { clearColor_ = c; }

    // Reads the last frame (the surface) as premultiplied RGBA, rows top to bottom.
    bool readFrame(Image& out);
    bool readRenderTarget(uint32_t target, Image& out) override;
    // Writes the last frame as a PNG (straight alpha).
    bool saveFrame(const std::string& path, bool withAlpha = false);
    // Asks for the next frame to be read back at the end of render(), before a window swaps it away;
    // takeCapturedFrame then hands it over (false when none was captured).
    void captureNextFrame() { captureRequested_ = true; }
    bool takeCapturedFrame(Image& out);
    // Shows the frame in a window (no-op off-screen).
    void present();
    // Draws one small quad with each built-in program and the usual blends into a target of its own and
    // waits for the GL: the driver builds the programs and the code it runs them with now, before the
    // first frame, instead of in it (a software driver spends tens of milliseconds there). Nothing
    // reaches the surface; the frame count moves on by one.
    void warmUp();

    // The projection of the target drawn now (column-major 4x4), for custom commands.
    const float* projection() const { return batcher_.projection(); }
    // For custom commands that draw from their own buffers: uses the material's program (with
    // u_MVPMatrix = projection x modelView, u_PMatrix = projection and its stored uniforms), binds its
    // texture (the white one when none) to unit 0 and sets its blend. The caller then binds its own
    // vertex and index buffers, points the attributes (GLProgram::kAttribPosition, kAttribColor,
    // kAttribTexCoord) and draws. False when the program cannot be used.
    bool useMaterial(const RenderMaterial& material, const Mat4& modelView);

    // Numbers of the last frame: draw calls, and the backend's own CPU time (command walk, batching and
    // vertex copies) apart from the time spent inside GL calls.
    struct FrameTiming {
        int drawCalls = 0;
        int triangles = 0;
        double totalMs = 0;    // render() wall time
        double glCallMs = 0;   // of which inside GL buffer uploads and draws
        double backendCpuMs() const { return totalMs - glCallMs; }
    };
    const FrameTiming& lastFrameTiming() const { return timing_; }

    // Drops and makes again every GL object (as after a lost context), then dispatches the custom event
    // kEventRendererRecreated through the director's event dispatcher and runs the recreated hook.
    void recreateGLObjects();
    void setRecreatedHook(std::function<void()> fn) { recreatedHook_ = std::move(fn); }

    // The renderer whose context is current (null when none).
    static Gles2Renderer* current();

protected:
    void render() override;

private:
    explicit Gles2Renderer(std::unique_ptr<gles2::GLContext> context);
    bool setUp();
    void drawGeometry(const RenderCommand& c);
    void beginClip(const RenderCommand& c);
    void clipContent();
    void endClip();
    void applyStencilForContent();
    void applyStencilForShape();
    // Puts back the state the commands draw under after a custom command changed it.
    void restoreDrawState(unsigned fbo, const int viewport[4]);
    void pushTarget(const RenderCommand& c);
    void popTarget();
    // Sets GL's scissor from the innermost rectangle of scissors_ (off when there is none).
    void applyScissor();

    std::unique_ptr<gles2::GLContext> context_;
    gles2::Batcher batcher_;
    Color4F clearColor_ = Color4F::BLACK;
    FrameTiming timing_;
    std::function<void()> recreatedHook_;
    bool captureRequested_ = false;
    std::unique_ptr<Image> captured_;

    struct Clip {
        bool inverted = false;
        float alphaThreshold = 1.f;
        bool inShape = false;
    };
    std::vector<Clip> clips_;
    RefPtr<Ref> alphaTestState_;  // GLProgramState of the alpha-test program, per renderer

    struct Target {
        std::unique_ptr<gles2::FrameBuffer> fbo;
        int width = 0, height = 0;
    };
    std::unordered_map<uint32_t, Target> targets_;
    uint32_t nextTarget_ = 1;
    struct SavedTarget {
        unsigned fbo;
        int vp[4];
        float projection[16];
        std::vector<Clip> clips;
        std::vector<Rect> scissors;
    };
    std::vector<Rect> scissors_;  // open scissors of the target drawn now, innermost last
    std::vector<SavedTarget> targetStack_;
};

}  // namespace engine
