#pragma once
// The Renderer collects the commands of one frame and hands them to a backend.
//
// Frame protocol (the Director drives it once per tick):
//     renderer.beginFrame(viewProjection);   // clears the command list, keeps the array capacity
//     scene->visit(renderer, Mat4(), flags); // nodes' draw() add commands in draw order
//     renderer.endFrame();                   // the backend executes the frame (render())
//
// A node's draw(Renderer&, const Mat4& modelView, uint32_t flags) adds its commands with the helpers
// below; vertices are copied (transformed to world space) so the node's data need not outlive the call.
// Draw order is the order of the calls; there is no depth sorting. What the backend draws over what
// follows that order, but draws may be regrouped so that one draw call serves several commands of one
// material (see drawOrder()).
//
// Backends derive from Renderer and implement render(); engine/render/null records frames for tests,
// engine/render/gles2 draws with OpenGL ES 2.
#include <cstdint>
#include <functional>
#include <vector>

#include <memory>

#include "engine/base/Geometry.h"
#include "engine/render/DrawOrder.h"
#include "engine/render/RenderCommand.h"

namespace engine {

class EventDispatcher;
class Image;

struct RenderStats {
    uint32_t commands = 0;
    uint32_t triangles = 0;    // triangle count drawn by geometry commands
    uint32_t quads = 0;
    uint32_t batches = 0;         // draw calls of the frame in drawOrder() (known once the frame ended)
    uint32_t batchesInOrder = 0;  // draw calls when only consecutive geometry of one material merges
    uint32_t customs = 0;
};

// A render target made by the backend: the target id for PushRenderTarget and the texture id that
// sprites use to draw what was rendered into it.
struct RenderTargetInfo {
    uint32_t target = 0;
    uint32_t texture = 0;
    int width = 0, height = 0;
};

class Renderer {
public:
    using CustomCallback = std::function<void(Renderer&, const RenderCommand&)>;

    Renderer();
    virtual ~Renderer();

    void beginFrame(const Mat4& viewProjection);
    void endFrame();
    bool inFrame() const { return inFrame_; }

    // Geometry. Vertices are transformed by modelView. Indices are relative to the first vertex passed.
    void addTriangles(const RenderMaterial& mat, const Mat4& modelView, const Vertex* verts, uint32_t vertCount,
                      const uint16_t* indices, uint32_t indexCount, const char* label = nullptr);
    void addQuads(const RenderMaterial& mat, const Mat4& modelView, const Quad* quads, uint32_t quadCount,
                  const char* label = nullptr);
    // A callback run by the backend in order. The modelView is handed back to it in the command.
    void addCustom(const Mat4& modelView, CustomCallback fn, const char* label = nullptr);

    // Brackets nest: a pop or end closes the innermost open bracket of its kind only when that is the
    // innermost one of all (else it is refused with an error). endFrame() closes what is left open.
    void pushRenderTarget(uint32_t target, const Mat4& projection, bool clear, const Color4F& clearColor,
                          const char* label = nullptr);
    void popRenderTarget();
    void beginClip(bool inverted, float alphaThreshold, const char* label = nullptr);
    void clipContent();
    void endClip();
    // Draws what follows (until popScissor) only inside rect, a rectangle in the space of modelView (for a
    // rotated node, the rectangle around the turned one), cut by the enclosing scissor of this target.
    void pushScissor(const Mat4& modelView, const Rect& rect, const char* label = nullptr);
    void popScissor();
    // The scissor in force now (in the geometry's coordinates); false when none.
    bool currentScissor(Rect& out) const;

    // The frame being built (or the last one built, after endFrame).
    const std::vector<RenderCommand>& commands() const { return commands_; }
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint16_t>& indices() const { return indices_; }
    const CustomCallback& callback(uint32_t i) const { return callbacks_[i]; }
    // The order the backend draws the frame in (indices into commands(), each once), set by endFrame():
    // state commands keep their places, and between two of them draws of one material are regrouped
    // into one draw call wherever that changes no pixel (see DrawOrder.h).
    const std::vector<uint32_t>& drawOrder() const { return drawOrder_; }
    // The rectangle around a geometry command's vertices (all zero for a state command).
    using Bounds = DrawBounds;
    const Bounds& commandBounds(uint32_t i) const { return bounds_[i]; }
    // Off: the draw order is the command order (for comparisons; on by default).
    void setRegroupDraws(bool on) { regroup_ = on; }
    bool regroupsDraws() const { return regroup_; }
    const Mat4& viewProjection() const { return viewProjection_; }
    const RenderStats& stats() const { return stats_; }
    uint64_t frameNumber() const { return frame_; }

    // Resources (backends override; the defaults hand out ids without any storage behind them).
    virtual RenderTargetInfo createRenderTarget(int width, int height);
    virtual void destroyRenderTarget(uint32_t target);
    // Reads a render target's pixels back into out; false when the backend keeps no pixels (the null one).
    virtual bool readRenderTarget(uint32_t target, Image& out) { return false; }
    // The name of the backend ("null", "gles2").
    virtual const char* backendName() const = 0;

    // What the renderer needs of its owner, handed down (the director sets both on the renderer it
    // draws with, before every frame and whenever the view changes):
    // - the viewport: the frame rectangle (pixels) that the design area maps onto, and the frame size it
    //   belongs to; an empty rectangle (no view) means the whole surface;
    // - the event dispatcher, to announce backend events; a renderer that was handed none (one a test or
    //   a tool made beside the director's) announces to the render module's default dispatcher, which
    //   the director hands down when it starts (null: nobody is told).
    void setViewport(const Rect& viewportInFrame, const Size& frameSize) {
        viewport_ = viewportInFrame;
        viewportFrame_ = frameSize;
    }
    const Rect& getViewport() const { return viewport_; }
    const Size& getViewportFrameSize() const { return viewportFrame_; }
    void setEventDispatcher(EventDispatcher* dispatcher) { dispatcher_ = dispatcher; }
    EventDispatcher* getEventDispatcher() const { return dispatcher_ ? dispatcher_ : defaultDispatcher(); }
    static void setDefaultEventDispatcher(EventDispatcher* dispatcher) { defaultDispatcher() = dispatcher; }

    // The renderer a director starts with and returns to on reset: what the installed factory makes,
    // else the null backend (which draws nothing and records the frames). A host that draws installs
    // its backend's factory or hands the director its renderer.
    using Factory = std::function<std::unique_ptr<Renderer>()>;
    static void setDefaultFactory(Factory factory);
    static std::unique_ptr<Renderer> createDefault();

protected:
    // Draws the frame in commands() order. Called by endFrame().
    virtual void render() = 0;

private:
    static EventDispatcher*& defaultDispatcher() {
        static EventDispatcher* d = nullptr;
        return d;
    }
    void countGeometry(const RenderCommand& c);
    void addBounds(const Vertex* v, uint32_t count);
    void orderForDrawing();

    std::vector<RenderCommand> commands_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<CustomCallback> callbacks_;
    std::vector<Bounds> bounds_;  // per command
    std::vector<uint32_t> drawOrder_;
    DrawRegrouper regrouper_;  // its scratch is kept from frame to frame
    bool regroup_ = true;
    Mat4 viewProjection_;
    RenderStats stats_;
    RenderMaterial lastMaterial_;
    bool lastWasGeometry_ = false;
    bool inFrame_ = false;
    uint64_t frame_ = 0;
    std::vector<RenderCommandKind> open_;  // BeginClip / PushRenderTarget / PushScissor not yet closed, innermost last
    struct OpenScissor {
        uint32_t targetDepth;
        Rect rect;
    };
    std::vector<OpenScissor> scissors_;
    uint32_t targetDepth_ = 0;
    uint32_t nextTarget_ = 1;
    Rect viewport_;
    Size viewportFrame_;
    EventDispatcher* dispatcher_ = nullptr;
};

}  // namespace engine
