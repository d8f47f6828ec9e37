/*
 * Collects one frame as a list of commands plus shared vertex and index arrays, then has it drawn.
 * After beginFrame has emptied everything, geometry calls append transformed vertices and a
 * command holding their ranges, while state calls append bracket commands and keep open_,
 * scissors_ and targetDepth_ in step. endFrame closes leftover brackets, works out drawOrder_ from
 * the commands and their bounds, and only then calls render. The statistics are counted while
 * commands arrive, except the final batch count, which comes from the ordering. Which renderer
 * does the drawing is settled in createDefault, with the null backend as fallback.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/null/NullRenderer.h"

namespace engine {

const BlendFunc BlendFunc::DISABLE{1, 0};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{1, 0x0303};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{0x0302, 0x0303};
const BlendFunc BlendFunc::ADDITIVE{0x0302, 1};

const char* renderCommandKindName(RenderCommandKind k) {
    switch (k) {
        case RenderCommandKind::Triangles: return "triangles";
        case RenderCommandKind::Quads: return "quads";
        case RenderCommandKind::Custom: return "custom";
        case RenderCommandKind::PushRenderTarget: return "push-target";
        case RenderCommandKind::PopRenderTarget: return "pop-target";
        case RenderCommandKind::BeginClip: return "begin-clip";
        case RenderCommandKind::ClipContent: return "clip-content";
        case RenderCommandKind::EndClip: return "end-clip";
        case RenderCommandKind::PushScissor: return "push-scissor";
        case RenderCommandKind::PopScissor: return "pop-scissor";
    }
    // Reached only by a value outside the enumerators, since each of them has a case above.
    return "?";
}

namespace {
// A function-local static is built on the first call, so a factory can be installed even during
// the static initialisation of another source file.
Renderer::Factory& defaultFactory() {
    static Renderer::Factory f;
    return f;
}
}  // namespace

void Renderer::setDefaultFactory(Factory factory) { defaultFactory() = std::move(factory); }

// Never returns null: with no factory installed, or with one that gives nothing, the caller gets a
// NullRenderer. Only the second case is logged.
std::unique_ptr<Renderer> Renderer::createDefault() {
    if (defaultFactory()) {
        if (auto r = defaultFactory()()) return r;
        logError("Renderer: the installed factory made no renderer; drawing with the null backend");
    }
    return std::make_unique<NullRenderer>();
}

// Starting capacities, not limits. 1024 vertices are 256 quads, and 256 quads need 256 * 6 = 1536
// indices.
Renderer::Renderer() {
    commands_.reserve(256);
    vertices_.reserve(1024);
    indices_.reserve(1536);
}

Renderer::~Renderer() = default;

void Renderer::beginFrame(const Mat4& viewProjection) {
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    callbacks_.clear();
    bounds_.clear();
    drawOrder_.clear();
    stats_ = RenderStats();
    viewProjection_ = viewProjection;
    // Makes the first geometry of the frame count as a new batch, whatever lastMaterial_ still
    // holds from the frame before.
    lastWasGeometry_ = false;
    open_.clear();
    scissors_.clear();
    targetDepth_ = 0;
    inFrame_ = true;
}

// The order matters: closing brackets appends commands, so it has to come before orderForDrawing,
// which must cover the whole list, and render comes last. frame_ goes up after render, so a
// backend reading it there sees the number of the frame being drawn.
void Renderer::endFrame() {
    // Close what a node left open, innermost first, so the backend always sees balanced brackets.
    if (!open_.empty()) logError("Renderer: %zu clip or target bracket(s) left open in the frame", open_.size());
    // The closer is chosen by the innermost bracket, so its own check passes and it pops one
    // entry; that is what ends the loop.
    while (!open_.empty()) {
        if (open_.back() == RenderCommandKind::BeginClip)
            endClip();
        else if (open_.back() == RenderCommandKind::PushScissor)
            popScissor();
        else
            popRenderTarget();
    }
    inFrame_ = false;
    orderForDrawing();
    render();
    ++frame_;
}

// Must run before the command is pushed, so that the new box lands at the command's own index.
// With geometry at 0 and a state command at 1, bounds_ has one entry; the resize pads it to two
// and the box goes to 2, where the next command will be. Needs at least one vertex, already
// transformed.
void Renderer::addBounds(const Vertex* v, uint32_t count) {
    // Kept beside the command list: the state commands before this one get empty bounds.
    bounds_.resize(commands_.size());
    Bounds b;
    b.x0 = b.x1 = v[0].position.x;
    b.y0 = b.y1 = v[0].position.y;
    for (uint32_t i = 1; i < count; ++i) {
        const float x = v[i].position.x, y = v[i].position.y;
        b.x0 = std::min(b.x0, x);
        b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y);
        b.y1 = std::max(b.y1, y);
    }
    bounds_.push_back(b);
}

// Splits the list into runs of consecutive geometry and gives each run to the regrouper; any other
// command ends a run and keeps its own place in drawOrder_. For triangles, triangles, custom,
// quads the runs are [0, 2) and [3, 4), with index 2 placed between them.
void Renderer::orderForDrawing() {
    const uint32_t n = static_cast<uint32_t>(commands_.size());
    // State commands after the last geometry have no bounds yet; this gives both arrays the same
    // length.
    bounds_.resize(n);
    drawOrder_.clear();
    drawOrder_.reserve(n);
    uint32_t draws = 0, run = 0;
    // Goes one step past the end (i == n) so that a run reaching the last command is handed over
    // too.
    for (uint32_t i = 0; i <= n; ++i) {
        const bool geometry = i < n && (commands_[i].kind == RenderCommandKind::Triangles ||
                                        commands_[i].kind == RenderCommandKind::Quads);
        if (geometry) continue;
        draws += regrouper_.orderRun(commands_.data(), bounds_.data(), run, i, regroup_, drawOrder_);
        if (i < n) drawOrder_.push_back(i);
        run = i + 1;
    }
    stats_.batches = draws;
}

// batchesInOrder counts the batches that drawing in the order of arrival would take: materials A,
// A, B, A give 3. Comparing it with batches shows what the regrouping gained.
void Renderer::countGeometry(const RenderCommand& c) {
    ++stats_.commands;
    if (!lastWasGeometry_ || lastMaterial_ != c.material) ++stats_.batchesInOrder;
    lastWasGeometry_ = true;
    lastMaterial_ = c.material;
    stats_.triangles += c.indexCount / 3;
}

// All indices are checked before anything is stored, so a rejected call leaves the frame as it
// was. Null or empty input is skipped without a log line.
void Renderer::addTriangles(const RenderMaterial& mat, const Mat4& mv, const Vertex* verts, uint32_t vertCount,
                            const uint16_t* idx, uint32_t indexCount, const char* label) {
    if (!verts || !idx || vertCount == 0 || indexCount == 0) return;
    for (uint32_t i = 0; i < indexCount; ++i) {
        if (idx[i] >= vertCount) {
            logError("Renderer: index %u out of range (%u vertices) in %s", idx[i], vertCount, label ? label : "?");
            return;
        }
    }
    RenderCommand c;
    c.kind = RenderCommandKind::Triangles;
    c.material = mat;
    c.modelView = mv;
    c.label = label;
    c.firstVertex = static_cast<uint32_t>(vertices_.size());
    c.vertexCount = vertCount;
    c.firstIndex = static_cast<uint32_t>(indices_.size());
    c.indexCount = indexCount;
    const bool ident = mv.isIdentity();
    for (uint32_t i = 0; i < vertCount; ++i) {
        Vertex v = verts[i];
        if (!ident) v.position = mv.transformPoint(v.position);
        vertices_.push_back(v);
    }
    // Copied unchanged, since indices count from the command's firstVertex and not from the start
    // of the shared array.
    indices_.insert(indices_.end(), idx, idx + indexCount);
    addBounds(vertices_.data() + c.firstVertex, vertCount);
    countGeometry(c);
    commands_.push_back(c);
}

void Renderer::addQuads(const RenderMaterial& mat, const Mat4& mv, const Quad* quads, uint32_t quadCount,
                        const char* label) {
    if (!quads || quadCount == 0) return;
    RenderCommand c;
    c.kind = RenderCommandKind::Quads;
    c.material = mat;
    c.modelView = mv;
    c.label = label;
    c.firstVertex = static_cast<uint32_t>(vertices_.size());
    c.vertexCount = quadCount * 4;
    c.firstIndex = static_cast<uint32_t>(indices_.size());
    c.indexCount = quadCount * 6;
    const bool ident = mv.isIdentity();
    // A model-view without projection (bottom row 0 0 0 1, as every 2-D node's) transforms inline.
    const float* m = mv.m;
    const bool affine = m[3] == 0.f && m[7] == 0.f && m[11] == 0.f && m[15] == 1.f;
    const size_t v0 = vertices_.size(), i0 = indices_.size();
    // The quads' corners are copied in as they are (a quad is its four vertices in a row), then moved in
    // place: the storage grows without being cleared first, and keeps its size from frame to frame.
    static_assert(sizeof(Quad) == 4 * sizeof(Vertex), "a quad is four vertices");
    const Vertex* corners = &quads[0].tl;
    vertices_.insert(vertices_.end(), corners, corners + size_t(quadCount) * 4);
    indices_.resize(i0 + size_t(quadCount) * 6);
    // Taken only after both arrays have grown, because growing may move their storage.
    Vertex* out = vertices_.data() + v0;
    uint16_t* idx = indices_.data() + i0;
    for (uint32_t q = 0; q < quadCount; ++q) {
        for (int k = 0; k < 4; ++k, ++out) {
            // The pointer advances in the loop header, so skipping the transform still steps to
            // the next corner.
            if (ident) continue;
            const Vec3 p = out->position;
            if (affine)
                out->position = Vec3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                                     m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
            else
                out->position = mv.transformPoint(p);
        }
        // For the second quad (q = 1) b is 4 and the indices become 4, 5, 6, 6, 5, 7; the two
        // triangles share the bl-tr edge.
        const uint16_t b = static_cast<uint16_t>(q * 4);
        // tl, bl, tr / tr, bl, br
        idx[0] = b;
        idx[1] = static_cast<uint16_t>(b + 1);
        idx[2] = static_cast<uint16_t>(b + 2);
        idx[3] = static_cast<uint16_t>(b + 2);
        idx[4] = static_cast<uint16_t>(b + 1);
        idx[5] = static_cast<uint16_t>(b + 3);
        idx += 6;
    }
    stats_.quads += quadCount;
    addBounds(vertices_.data() + v0, quadCount * 4);
    countGeometry(c);
    commands_.push_back(c);
}

void Renderer::addCustom(const Mat4& mv, CustomCallback fn, const char* label) {
    RenderCommand c;
    c.kind = RenderCommandKind::Custom;
    c.modelView = mv;
    c.label = label;
    // Taken before the push, so it is the index the callback is about to get. It holds until
    // beginFrame clears the callbacks.
    c.callback = static_cast<uint32_t>(callbacks_.size());
    callbacks_.push_back(std::move(fn));
    ++stats_.commands;
    ++stats_.customs;
    lastWasGeometry_ = false;
    commands_.push_back(c);
}

void Renderer::pushRenderTarget(uint32_t target, const Mat4& projection, bool clear, const Color4F& clearColor,
                                const char* label) {
    RenderCommand c;
    c.kind = RenderCommandKind::PushRenderTarget;
    c.renderTarget = target;
    c.projection = projection;
    c.clear = clear;
    c.clearColor = clearColor;
    c.label = label;
    open_.push_back(RenderCommandKind::PushRenderTarget);
    // Raising the depth is what suspends the outer scissor: pushScissor and currentScissor ignore
    // an entry recorded at another depth. popRenderTarget lowers it and the outer entry counts
    // again.
    ++targetDepth_;
    ++stats_.commands;
    lastWasGeometry_ = false;
    commands_.push_back(c);
}

// Brackets must close in reverse order. With a clip opened inside the target and still open, this
// call logs and appends nothing, and the target stays open.
void Renderer::popRenderTarget() {
    if (open_.empty() || open_.back() != RenderCommandKind::PushRenderTarget) {
        logError("Renderer: popRenderTarget without a pushed target innermost");
        return;
    }
    open_.pop_back();
    --targetDepth_;
    RenderCommand c;
    c.kind = RenderCommandKind::PopRenderTarget;
    ++stats_.commands;
    lastWasGeometry_ = false;
    commands_.push_back(c);
}

void Renderer::beginClip(bool inverted, float alphaThreshold, const char* label) {
    RenderCommand c;
    c.kind = RenderCommandKind::BeginClip;
    c.inverted = inverted;
    c.alphaThreshold = alphaThreshold;
    c.label = label;
    open_.push_back(RenderCommandKind::BeginClip);
    ++stats_.commands;
    lastWasGeometry_ = false;
    commands_.push_back(c);
}

// Leaves open_ alone: the clip is one bracket from beginClip to endClip, and this only marks the
// change from shape to content.
void Renderer::clipContent() {
    RenderCommand c;
    c.kind = RenderCommandKind::ClipContent;
    ++stats_.commands;
    lastWasGeometry_ = false;
    commands_.push_back(c);
}

void Renderer::endClip() {
    if (open_.empty() || open_.back() != RenderCommandKind::BeginClip) {
        logError("Renderer: endClip without beginClip innermost");
        return;
    }
    open_.pop_back();
    RenderCommand c;
    c.kind = RenderCommandKind::EndClip;
    ++stats_.commands;
    lastWasGeometry_ = false;
    commands_.push_back(c);
}

// Hands out a fresh id and echoes the size, without making any storage; texture 0 means none in a
// RenderMaterial.
RenderTargetInfo Renderer::createRenderTarget(int width, int height) {
    RenderTargetInfo info;
    info.target = nextTarget_++;
    info.texture = 0;
    info.width = width;
    info.height = height;
    return info;
}

void Renderer::destroyRenderTarget(uint32_t) {}

}  // namespace engine

namespace engine {

// The result is axis-aligned, so a rotated node gets the box around its rectangle: 100 x 50 at the
// origin, turned by 90 degrees counter-clockwise, gives x from -50 to 0 and y from 0 to 100.
void Renderer::pushScissor(const Mat4& mv, const Rect& rect, const char* label) {
    // The rectangle around the four transformed corners.
    const Vec3 corners[4] = {Vec3(rect.getMinX(), rect.getMinY(), 0), Vec3(rect.getMaxX(), rect.getMinY(), 0),
                             Vec3(rect.getMinX(), rect.getMaxY(), 0), Vec3(rect.getMaxX(), rect.getMaxY(), 0)};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        Vec3 p = mv.transformPoint(corners[i]);
        if (i == 0 || p.x < x0) x0 = p.x;
        if (i == 0 || p.x > x1) x1 = p.x;
        if (i == 0 || p.y < y0) y0 = p.y;
        if (i == 0 || p.y > y1) y1 = p.y;
    }
    if (!scissors_.empty() && scissors_.back().targetDepth == targetDepth_) {
        const Rect& o = scissors_.back().rect;
        x0 = std::max(x0, o.getMinX());
        y0 = std::max(y0, o.getMinY());
        x1 = std::min(x1, o.getMaxX());
        y1 = std::min(y1, o.getMaxY());
    }
    // Disjoint rectangles end up with size 0 instead of a negative one: an outer x range of 0 to
    // 100 and an inner one of 120 to 150 give x0 = 120, x1 = 100 and width 0.
    Rect r(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    scissors_.push_back({targetDepth_, r});
    RenderCommand c;
    c.kind = RenderCommandKind::PushScissor;
    c.scissor = r;
    c.modelView = mv;
    c.label = label;
    open_.push_back(RenderCommandKind::PushScissor);
    ++stats_.commands;
    lastWasGeometry_ = false;
    commands_.push_back(c);
}

void Renderer::popScissor() {
    if (open_.empty() || open_.back() != RenderCommandKind::PushScissor) {
        logError("Renderer: popScissor without pushScissor innermost");
        return;
    }
    open_.pop_back();
    // Each open PushScissor has its entry in scissors_, so the check on open_ also guarantees that
    // there is one to pop.
    scissors_.pop_back();
    RenderCommand c;
    c.kind = RenderCommandKind::PopScissor;
    ++stats_.commands;
    lastWasGeometry_ = false;
    commands_.push_back(c);
}

// False means no scissor holds in the current target, even if an outer target has one; `out` is
// then left untouched.
bool Renderer::currentScissor(Rect& out) const {
    if (scissors_.empty() || scissors_.back().targetDepth != targetDepth_) return false;
    out = scissors_.back().rect;
    return true;
}

}  // namespace engine
