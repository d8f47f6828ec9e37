/*
 * Walks a frame's recorded commands in draw order and turns them into GL calls. Geometry collects
 * in batcher_, while the other command kinds flush it first, so earlier draws still run under the
 * state they were recorded in. Open clips, scissors and pushed targets live in clips_, scissors_
 * and targetStack_, and the GL stencil, scissor and framebuffer state is worked out again from
 * them after each change. setUp must have made this renderer's context current before GL is used,
 * and gCurrent records which renderer that is.
 */
#include "engine/render/gles2/Gles2Renderer.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/TextureCache.h"
#include "engine/image/Image.h"
#include "engine/render/GLDevice.h"
#include "engine/render/gles2/Gles2Device.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Texture2D.h"

namespace engine {

// drawGeometry reads the stored Vertex array through a cast to BatchVertex, so a difference in
// size would shift all vertices after the first.
static_assert(sizeof(Vertex) == sizeof(gles2::BatchVertex), "renderer and batcher vertices share one layout");
// Position takes bytes 0 to 11, colour 12 to 15, and the texture coordinates start at 16. A field
// added or moved in Vertex stops the build here instead of garbling the attributes.
static_assert(offsetof(Vertex, color) == 12 && offsetof(Vertex, texCoords) == 16, "vertex layout");

namespace {
// Not an owner: setUp points it at the renderer whose context was made current last, and that
// renderer's destructor clears it.
Gles2Renderer* gCurrent = nullptr;
// Levels 1 to 8 use stencil bits 1 to 128, which together fill the 0xFF mask used below.
constexpr int kMaxClipDepth = 8;

// Picks the program state for a material that brings none of its own. Ids without a branch here,
// and custom ids that findById does not know, end up with the position-texture-colour program.
GLProgramState* builtinState(uint32_t program) {
    const char* name = GLProgram::kPositionTextureColor;
    if (program == kProgramPositionColor) name = GLProgram::kPositionColor;
    else if (program == kProgramPositionTextureAlphaTest) name = GLProgram::kPositionTextureColorAlphaTest;
    else if (program >= kFirstCustomProgram) {
        if (GLProgram* p = GLProgram::findById(program)) return GLProgramState::getOrCreateWithGLProgram(p);
    }
    return GLProgramState::getOrCreateWithGLProgramName(name);
}
}  // namespace

Gles2Renderer* Gles2Renderer::current() { return gCurrent; }

Gles2Renderer::Gles2Renderer(std::unique_ptr<gles2::GLContext> context) : context_(std::move(context)) {}

// GL deletes act on whichever context is current, so this one is made current before the targets
// and the batcher's buffers go.
Gles2Renderer::~Gles2Renderer() {
    if (context_) context_->makeCurrent();
    targets_.clear();
    batcher_.releaseGLObjects();
    if (gCurrent == this) {
        gCurrent = nullptr;
        GLDevice::setContextCurrent(false);
        // GL names of textures and programs die with the context.
        gles2::Gles2Device::bumpGeneration();
    }
}

std::unique_ptr<Gles2Renderer> Gles2Renderer::createOffscreen(int width, int height) {
    auto ctx = gles2::EglOffscreenContext::create(width, height);
    if (!ctx) return nullptr;
    return createWithContext(std::move(ctx));
}

// If setUp fails after gCurrent was set, leaving this function destroys r, and its destructor
// clears gCurrent and the device's current flag again.
std::unique_ptr<Gles2Renderer> Gles2Renderer::createWithContext(std::unique_ptr<gles2::GLContext> context) {
    if (!context) return nullptr;
    std::unique_ptr<Gles2Renderer> r(new Gles2Renderer(std::move(context)));
    if (!r->setUp()) return nullptr;
    return r;
}

// Runs once at creation, and again from render or readFrame when another renderer's context has
// been current since. The order matters: the context comes first, then the generation and the
// device, because batcher_.init makes GL objects in that context.
bool Gles2Renderer::setUp() {
    if (!context_->makeCurrent()) {
        logError("Gles2Renderer: cannot make the context current");
        return false;
    }
    // With gCurrent null there is nothing to bump for, as the destructor that cleared it has
    // already raised the generation. Switching between two live renderers raises it at each
    // switch, so textures and programs read as not ready and have to be handed in again.
    if (gCurrent && gCurrent != this) gles2::Gles2Device::bumpGeneration();  // another context's names mean nothing here
    gCurrent = this;
    GLDevice::setDevice(&gles2::Gles2Device::instance());
    GLDevice::setContextCurrent(true);
    if (!batcher_.init()) {
        logError("Gles2Renderer: cannot make vertex buffers");
        return false;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    return true;
}

// On failure the info goes back with its default values, which callers detect by a zero target, as
// warmUp does. Nothing enters targets_ until the framebuffer has accepted the texture.
RenderTargetInfo Gles2Renderer::createRenderTarget(int width, int height) {
    RenderTargetInfo info;
    Texture2D* tex = Texture2D::createRenderTarget(width, height);
    if (!tex) return info;
    auto fbo = std::make_unique<gles2::FrameBuffer>();
    if (!fbo->attach(tex)) {
        logError("Gles2Renderer: cannot make a %dx%d render target", width, height);
        return info;
    }
    // Ids count up from 1 and are not given out again after a destroy, so a stale id finds nothing
    // instead of a newer target.
    info.target = nextTarget_++;
    info.texture = tex->getId();
    info.width = width;
    info.height = height;
    targets_[info.target] = Target{std::move(fbo), width, height};
    return info;
}

void Gles2Renderer::destroyRenderTarget(uint32_t target) { targets_.erase(target); }

Texture2D* Gles2Renderer::getRenderTargetTexture(uint32_t target) const {
    auto it = targets_.find(target);
    return it == targets_.end() ? nullptr : it->second.fbo->texture();
}

// Draws 4 programs with 3 blends each, 12 quads in all. They all lie between the push and the pop
// of the target, so render sees a frame that does not touch the surface: it is not cleared, and a
// requested capture keeps waiting.
void Gles2Renderer::warmUp() {
    const RenderTargetInfo target = createRenderTarget(4, 4);
    if (!target.target) return;
    Texture2D* white = TextureCache::getInstance().getWhiteTexture();
    Quad q;
    const Vertex corners[4] = {{Vec3(0, 4, 0), Color4B(255, 255, 255, 255), Tex2F(0, 0)},
                               {Vec3(0, 0, 0), Color4B(255, 255, 255, 255), Tex2F(0, 1)},
                               {Vec3(4, 4, 0), Color4B(255, 255, 255, 255), Tex2F(1, 0)},
                               {Vec3(4, 0, 0), Color4B(255, 255, 255, 255), Tex2F(1, 1)}};
    q.tl = corners[0];
    q.bl = corners[1];
    q.tr = corners[2];
    q.br = corners[3];
    const Mat4 projection = Mat4::orthographic(0, 4, 0, 4, -1024, 1024);
    beginFrame(projection);
    pushRenderTarget(target.target, projection, true, Color4F::TRANSPARENT_BLACK, "warm-up");
    for (uint32_t program : {kProgramPositionColor, kProgramPositionTextureColor, kProgramPositionTextureAlphaTest,
                             kProgramLabelNormal}) {
        for (const BlendFunc& blend : {BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc::ALPHA_NON_PREMULTIPLIED, BlendFunc::ADDITIVE}) {
            RenderMaterial m;
            m.program = program;
            // The colour-only program gets texture 0, as do the others if there is no white
            // texture.
            m.texture = program == kProgramPositionColor || !white ? 0 : white->getId();
            m.blend = blend;
            addQuads(m, Mat4(), &q, 1, "warm-up");
        }
    }
    popRenderTarget();
    endFrame();
    // The target is destroyed only after the GL has finished the draws into it.
    glFinish();
    destroyRenderTarget(target.target);
}

// Resets the GL state, clears the surface if the frame draws to it, runs the commands, then closes
// whatever is still open, takes the capture and stores the timing.
void Gles2Renderer::render() {
    auto t0 = std::chrono::steady_clock::now();
    if (gCurrent != this) setUp();
    batcher_.resetStats();
    // glClear obeys the scissor and the colour and stencil masks, so leftovers from the last frame
    // or a custom command must be undone before the clear below.
    gles2::bindFrameBuffer(0);
    glViewport(0, 0, context_->getWidth(), context_->getHeight());
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    // A frame that only draws into render targets (a render texture drawn outside the scene's frame)
    // leaves the surface as it is.
    bool touchesSurface = false;
    // Counts how deep the commands are inside pushed targets. Push, quads, pop leaves
    // touchesSurface false; one more quad after the pop happens at depth 0 and makes it true.
    int depth = 0;
    for (const RenderCommand& c : commands()) {
        if (c.kind == RenderCommandKind::PushRenderTarget) ++depth;
        else if (c.kind == RenderCommandKind::PopRenderTarget) --depth;
        else if (depth <= 0) touchesSurface = true;
    }
    // An empty frame clears too, so that it shows the clear colour and not the previous picture.
    if (touchesSurface || commands().empty()) {
        glClearColor(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The design area maps onto the view's viewport (the whole frame for the fixed-width and
    // fixed-height policies; centred with borders for show-all).
    const Rect& vp = getViewport();
    const Size& frame = getViewportFrameSize();
    // The view's viewport is used only when it was worked out for a frame of exactly the surface's
    // size. Otherwise the full-surface viewport set above stays.
    if (vp.size.width > 0 && vp.size.height > 0 && frame.width == float(context_->getWidth()) &&
        frame.height == float(context_->getHeight()))
        glViewport(int(std::lround(vp.origin.x)), int(std::lround(vp.origin.y)), int(std::lround(vp.size.width)),
                   int(std::lround(vp.size.height)));
    batcher_.setProjection(viewProjection().m);
    // Clips, scissors or targets left open by the last frame must not leak into this one.
    clips_.clear();
    scissors_.clear();
    targetStack_.clear();

    // In the draw order: the commands regrouped so that draws of one material meet (see Renderer.h).
    const auto& cmds = commands();
    for (const uint32_t at : drawOrder()) {
        const RenderCommand& c = cmds[at];
        switch (c.kind) {
            case RenderCommandKind::Triangles:
            case RenderCommandKind::Quads:
                drawGeometry(c);
                break;
            case RenderCommandKind::Custom: {
                // The callback draws at once, so the batched geometry recorded before it has to
                // reach the GL first.
                batcher_.flush();
                const auto& fn = callback(c.callback);
                if (fn) {
                    // Framebuffer and viewport are read before the call because the callback may
                    // change both; restoreDrawState puts them back and derives the rest from
                    // clips_ and scissors_.
                    unsigned fbo = gles2::currentFrameBuffer();
                    int vp[4];
                    glGetIntegerv(GL_VIEWPORT, vp);
                    fn(*this, c);
                    restoreDrawState(fbo, vp);
                }
                break;
            }
            case RenderCommandKind::PushRenderTarget:
                pushTarget(c);
                break;
            case RenderCommandKind::PopRenderTarget:
                popTarget();
                break;
            case RenderCommandKind::BeginClip:
                beginClip(c);
                break;
            case RenderCommandKind::ClipContent:
                clipContent();
                break;
            case RenderCommandKind::EndClip:
                endClip();
                break;
            case RenderCommandKind::PushScissor:
                // Batched geometry belongs under the old scissor, so it is drawn before the
                // rectangle changes.
                batcher_.flush();
                scissors_.push_back(c.scissor);
                applyScissor();
                break;
            case RenderCommandKind::PopScissor:
                batcher_.flush();
                if (!scissors_.empty()) scissors_.pop_back();
                applyScissor();
                break;
        }
    }
    // Targets left without a pop are then popped, which brings the surface's framebuffer back for
    // the capture and the swap.
    batcher_.flush();
    while (!targetStack_.empty()) popTarget();
    glDisable(GL_STENCIL_TEST);
    // A frame that drew only into render targets is not the picture asked for: the capture waits.
    if (captureRequested_ && (touchesSurface || commands().empty())) {
        captureRequested_ = false;
        captured_ = std::make_unique<Image>();
        // A failed read leaves captured_ null, so takeCapturedFrame returns false. The request is
        // used up either way.
        if (!gles2::readPixels(0, 0, context_->getWidth(), context_->getHeight(), *captured_)) captured_.reset();
    }
    // Off-screen nothing else ends the frame: its swap finishes the frame's GL work here, in its frame.
    if (!context_->isWindow()) context_->swapBuffers();
    // The batcher's counters were reset at the start, so these are this frame's numbers. The total
    // includes the capture and, off-screen, the swap.
    timing_.drawCalls = batcher_.stats().drawCalls;
    timing_.triangles = batcher_.stats().triangles;
    timing_.glCallMs = batcher_.stats().glMs;
    timing_.totalMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Turns one command into a batcher call. A command whose vertex or index range runs past the
// frame's arrays is dropped without a log.
void Gles2Renderer::drawGeometry(const RenderCommand& c) {
    gles2::BatchMaterial m;
    m.texture = c.material.texture ? Texture2D::findById(c.material.texture) : nullptr;
    m.programState = c.material.programState
                         ? static_cast<GLProgramState*>(const_cast<void*>(c.material.programState))
                         : builtinState(c.material.program);
    m.blendSrc = c.material.blend.src;
    m.blendDst = c.material.blend.dst;
    // A threshold of 1 or more leaves the material's own program in place, so the shape then
    // counts as whole geometry.
    if (!clips_.empty() && clips_.back().inShape && clips_.back().alphaThreshold < 1.f) {
        // The stencil shape keeps only texels above the threshold.
        auto* st = static_cast<GLProgramState*>(alphaTestState_.get());
        st->setUniformFloat(GLProgram::kUniformAlphaValue, clips_.back().alphaThreshold);
        m.programState = st;
    }
    if (size_t(c.firstVertex) + c.vertexCount > vertices().size()) return;
    const auto* v = reinterpret_cast<const gles2::BatchVertex*>(vertices().data() + c.firstVertex);
    // A quads command whose vertex count is not a multiple of 4 falls through to the indexed path.
    if (c.kind == RenderCommandKind::Quads && c.vertexCount % 4 == 0) {
        // Quads go in as quads, so a command of more quads than 16-bit indices reach is split.
        batcher_.addQuads(m, v, c.vertexCount / 4);
        return;
    }
    if (size_t(c.firstIndex) + c.indexCount > indices().size()) return;
    const uint16_t* idx = indices().data() + c.firstIndex;
    batcher_.addTriangles(m, v, c.vertexCount, idx, c.indexCount);
}

// Opens a nesting level whose shape is drawn next, until clipContent. The level is pushed even
// beyond the limit, so the later endClip removes this one and not its parent.
void Gles2Renderer::beginClip(const RenderCommand& c) {
    batcher_.flush();
    if (int(clips_.size()) >= kMaxClipDepth) {
        logError("Gles2Renderer: clipping nested deeper than %d levels", kMaxClipDepth);
    }
    // This renderer keeps a state of its own because drawGeometry writes the current clip's
    // threshold into it.
    if (!alphaTestState_) {
        GLProgram* p = GLProgramCache::getInstance().getGLProgram(GLProgram::kPositionTextureColorAlphaTest);
        alphaTestState_ = GLProgramState::create(p);
    }
    Clip clip;
    clip.inverted = c.inverted;
    clip.alphaThreshold = c.alphaThreshold;
    clip.inShape = true;
    clips_.push_back(clip);
    int level = int(clips_.size());
    if (level <= kMaxClipDepth) {
        // Start the level's bit at 1 everywhere for an inverted clip (the shape clears it), else at 0.
        glStencilMask(1u << (level - 1));
        // The stencil mask limits the clear to this level's bit, so 0xFF sets that one bit and the
        // outer levels' bits survive.
        glClearStencil(c.inverted ? 0xFF : 0);
        glClear(GL_STENCIL_BUFFER_BIT);
        // pushTarget clears the stencil without choosing a value, so it relies on the clear value
        // being 0 again here.
        glClearStencil(0);
    }
    applyStencilForShape();
}

// GL_NEVER fails all fragments, and the stencil-fail operation GL_REPLACE then writes the
// reference value through the mask. At level 3 the bit is 4: a normal shape writes 4, an inverted
// one 0, and bits 1 and 2 stay as they are. The shape is not tested against its parents here; the
// content test checks all the levels together.
void Gles2Renderer::applyStencilForShape() {
    // The shape writes the level's bit where it draws and nothing reaches the colour buffer.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    int level = int(clips_.size());
    if (level > kMaxClipDepth) {
        // Beyond the stencil's bits the shape writes nothing and the content is clipped by the outer levels.
        glStencilMask(0);
        glStencilFunc(GL_NEVER, 0, 0);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        return;
    }
    GLuint bit = 1u << (level - 1);
    GLuint parents = bit - 1;
    glStencilMask(bit);
    glStencilFunc(GL_NEVER, clips_.back().inverted ? 0 : bit, bit | parents);
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
}

// Framebuffer and viewport go first, because applyScissor reads the viewport back from GL.
void Gles2Renderer::restoreDrawState(unsigned fbo, const int viewport[4]) {
    gles2::bindFrameBuffer(fbo);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    applyScissor();
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // A custom command can run while a shape is being drawn, and then colour writes must stay off
    // and the level's bit writable.
    if (!clips_.empty() && clips_.back().inShape) {
        applyStencilForShape();
    } else {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        applyStencilForContent();
        // applyStencilForContent returns early without clips and leaves the stencil mask alone, so
        // it is opened here.
        if (clips_.empty()) glStencilMask(0xFF);
    }
}

// The shape's geometry must be flushed while colour writes are still off, or the shape itself
// would appear in the picture.
void Gles2Renderer::clipContent() {
    batcher_.flush();
    if (clips_.empty()) return;
    clips_.back().inShape = false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    applyStencilForContent();
}

// Content passes where the bits of all open levels are set. With 3 levels the mask is 7, so a
// pixel holding 5 is rejected for missing level 2. An inverted level works the same way, since its
// bit started at 1 and its shape cleared it.
void Gles2Renderer::applyStencilForContent() {
    int level = int(clips_.size());
    // Levels past the eighth have no bit, so 10 open clips test the same 0xFF as 8 do.
    if (level > kMaxClipDepth) level = kMaxClipDepth;
    if (level == 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    GLuint mask = (1u << level) - 1u;
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0);
    glStencilFunc(GL_EQUAL, mask, mask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// Goes back to the outer level's test. The closed level's bit stays in the stencil; the outer mask
// ignores it, and the next beginClip at that depth clears it.
void Gles2Renderer::endClip() {
    batcher_.flush();
    if (clips_.empty()) return;
    clips_.pop_back();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    applyStencilForContent();
    // Open for later clears. Content drawn in an outer clip still leaves the stencil unchanged, as
    // its operations are all GL_KEEP.
    glStencilMask(0xFF);
}

// Saves everything that depends on the current target, then starts the new one without clips or
// scissors. The flush comes first so that pending geometry lands in the old target.
void Gles2Renderer::pushTarget(const RenderCommand& c) {
    batcher_.flush();
    SavedTarget saved;
    saved.fbo = gles2::currentFrameBuffer();
    glGetIntegerv(GL_VIEWPORT, saved.vp);
    std::memcpy(saved.projection, batcher_.projection(), sizeof saved.projection);
    saved.clips = clips_;
    saved.scissors = scissors_;
    // Saved before the new target is looked up, so the matching pop stays balanced even if the
    // bind fails.
    targetStack_.push_back(saved);
    clips_.clear();
    scissors_.clear();
    // An outer scissor is in the old target's pixels and would also cut the clear below.
    glDisable(GL_SCISSOR_TEST);
    // A target starts unclipped and drawing colour, also when pushed while a clip's shape is drawn.
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    auto it = targets_.find(c.renderTarget);
    if (it == targets_.end() || !it->second.fbo->bind()) {
        logError("Gles2Renderer: no render target %u; drawing into the frame instead", c.renderTarget);
    }
    batcher_.setProjection(c.projection.m);
    if (c.clear) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xFF);
        glClearColor(c.clearColor.r, c.clearColor.g, c.clearColor.b, c.clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

// Returns to the state saved by the matching pushTarget, after flushing the geometry meant for the
// inner target. A pop without a push changes nothing.
void Gles2Renderer::popTarget() {
    batcher_.flush();
    if (targetStack_.empty()) return;
    SavedTarget saved = targetStack_.back();
    targetStack_.pop_back();
    gles2::bindFrameBuffer(saved.fbo);
    glViewport(saved.vp[0], saved.vp[1], saved.vp[2], saved.vp[3]);
    // Projection, clips and scissors must be back before restoreDrawState, which computes the GL
    // scissor and stencil from them.
    batcher_.setProjection(saved.projection);
    clips_ = saved.clips;
    scissors_ = saved.scissors;
    int vp[4];
    std::memcpy(vp, saved.vp, sizeof vp);
    restoreDrawState(saved.fbo, vp);
}

// Only the innermost rectangle is applied; it is not intersected with the outer ones here. With a
// 400x300 orthographic projection from the origin and an 800x600 viewport at 0,0, the rectangle x
// 100 to 300, y 30 to 150 becomes glScissor(200, 60, 400, 240).
void Gles2Renderer::applyScissor() {
    if (scissors_.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The rectangle goes through the projection of the target drawn now onto its viewport.
    const Rect& r = scissors_.back();
    const float* p = batcher_.projection();
    int vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    const float xs[2] = {r.getMinX(), r.getMaxX()}, ys[2] = {r.getMinY(), r.getMaxY()};
    // Bit 0 of i picks the x edge and bit 1 the y edge, so 0 to 3 visit the four corners at z = 0.
    // Taking the minimum and maximum keeps the box right when the projection flips or turns the
    // rectangle.
    for (int i = 0; i < 4; ++i) {
        float x = xs[i & 1], y = ys[i >> 1];
        float cx = p[0] * x + p[4] * y + p[12];
        float cy = p[1] * x + p[5] * y + p[13];
        float cw = p[3] * x + p[7] * y + p[15];
        // Avoids a division by zero for a corner whose w is 0.
        if (cw == 0) cw = 1;
        float px = float(vp[0]) + (cx / cw * 0.5f + 0.5f) * float(vp[2]);
        float py = float(vp[1]) + (cy / cw * 0.5f + 0.5f) * float(vp[3]);
        if (i == 0 || px < minX) minX = px;
        if (i == 0 || px > maxX) maxX = px;
        if (i == 0 || py < minY) minY = py;
        if (i == 0 || py > maxY) maxY = py;
    }
    // The edges are rounded, not the size, so rectangles that share an edge meet without a gap:
    // 10.4 to 20.4 and 20.4 to 30.4 become 10 to 20 and 20 to 30.
    long x0 = std::lround(minX), y0 = std::lround(minY), x1 = std::lround(maxX), y1 = std::lround(maxY);
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(x0), GLint(y0), GLsizei(std::max(0L, x1 - x0)), GLsizei(std::max(0L, y1 - y0)));
}

// Reads what the surface holds now without drawing. Framebuffer 0 stays bound afterwards.
bool Gles2Renderer::readFrame(Image& out) {
    if (gCurrent != this && !setUp()) return false;
    gles2::bindFrameBuffer(0);
    return gles2::readPixels(0, 0, context_->getWidth(), context_->getHeight(), out);
}

bool Gles2Renderer::readRenderTarget(uint32_t target, Image& out) {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        logError("Gles2Renderer: no render target %u to read", target);
        return false;
    }
    unsigned previous = gles2::currentFrameBuffer();
    if (!it->second.fbo->bind()) return false;
    bool ok = gles2::readPixels(0, 0, it->second.width, it->second.height, out);
    // Runs whether or not the read worked. The viewport then covers the whole surface, not the
    // value it had before the call.
    gles2::bindFrameBuffer(previous);
    glViewport(0, 0, context_->getWidth(), context_->getHeight());
    return ok;
}

bool Gles2Renderer::saveFrame(const std::string& path, bool withAlpha) {
    Image img;
    return readFrame(img) && img.saveToPNG(path, withAlpha);
}

// Flushes first, so batched geometry is not drawn with the state set here. On false, the program
// may already be in use while the blend is still unset.
bool Gles2Renderer::useMaterial(const RenderMaterial& material, const Mat4& modelView) {
    batcher_.flush();
    GLProgramState* st = material.programState
                             ? static_cast<GLProgramState*>(const_cast<void*>(material.programState))
                             : builtinState(material.program);
    if (!st || !st->apply(batcher_.projection(), modelView.m)) return false;
    Texture2D* tex = material.texture ? Texture2D::findById(material.texture) : nullptr;
    // White leaves a colour unchanged when multiplied with it, so a textured program can draw
    // untextured geometry. A texture id that is no longer known ends here too.
    if (!tex) tex = TextureCache::getInstance().getWhiteTexture();
    if (!tex->bind(0)) return false;
    glEnable(GL_BLEND);
    glBlendFunc(material.blend.src, material.blend.dst);
    return true;
}

// Moves the pixels out, so a capture can be taken once; a second call returns false until another
// frame is captured.
bool Gles2Renderer::takeCapturedFrame(Image& out) {
    if (!captured_) return false;
    out = std::move(*captured_);
    captured_.reset();
    return true;
}

void Gles2Renderer::present() { context_->swapBuffers(); }

// The old objects are released before the generation rises and the batcher's are made after it, so
// the new ones count as current. targets_ keeps its entries, so target ids already handed out stay
// known. Listeners and the hook run last, when the batcher is ready again.
void Gles2Renderer::recreateGLObjects() {
    context_->makeCurrent();
    batcher_.releaseGLObjects();
    for (auto& [id, t] : targets_) t.fbo->release();
    gles2::Gles2Device::bumpGeneration();
    batcher_.init();
    log("Gles2Renderer: GL objects made again");
    if (EventDispatcher* d = getEventDispatcher()) d->dispatchCustomEvent(kEventRendererRecreated);
    if (recreatedHook_) recreatedHook_();
}

}  // namespace engine
