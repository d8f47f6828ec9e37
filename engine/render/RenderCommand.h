#pragma once
// What a frame is made of: the commands that nodes add to the Renderer while the scene is visited.
//
// Geometry commands (Triangles, Quads) carry a material (texture id, program id, program state, blend)
// and point into the frame's shared vertex and index arrays. The Renderer stores the vertices already
// transformed by the command's model-view matrix, so a backend can batch consecutive commands that share
// a material without looking at their matrices (the matrix is kept in the command for whoever needs it).
//
// State commands bracket other commands:
//  - PushRenderTarget / PopRenderTarget: draw what comes between into an off-screen target (render texture).
//  - BeginClip / ClipContent / EndClip: stencil clipping. What comes between BeginClip and ClipContent is the
//    stencil shape (drawn into the stencil only, fragments with alpha <= alphaThreshold discarded); what comes
//    between ClipContent and EndClip is drawn only inside the shape (outside it when `inverted`). Clips nest.
//  - PushScissor / PopScissor: what comes between is drawn only inside an axis-aligned rectangle. The
//    command holds the rectangle in the coordinates the geometry is in (the scene's, or a render
//    target's), already cut by the enclosing scissor of the same target, so nested scissors narrow
//    each other; a pushed render target starts without one and the outer one holds again after it.
//  - Custom: a callback that the backend runs at this point of the frame with its own state (raw GL draws).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class Renderer;

struct Tex2F {
    float u = 0.f, v = 0.f;
    constexpr Tex2F() = default;
    constexpr Tex2F(float u_, float v_) : u(u_), v(v_) {}
};

// One vertex: position, colour (not premultiplied unless the material says so) and texture coordinates.
struct Vertex {
    Vec3 position;
    Color4B color;
    Tex2F texCoords;
};

// A textured rectangle as four corners.
struct Quad {
    Vertex tl, bl, tr, br;
};

// Blend factors with the values of the GL enums (GL_ONE = 1, GL_SRC_ALPHA = 0x0302, ...).
struct BlendFunc {
    uint32_t src = 1;
    uint32_t dst = 0x0303;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    static const BlendFunc DISABLE;                 // ONE, ZERO
    static const BlendFunc ALPHA_PREMULTIPLIED;     // ONE, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ALPHA_NON_PREMULTIPLIED; // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ADDITIVE;                // SRC_ALPHA, ONE
};

// Built-in programs; backends may hand out further ids from kFirstCustomProgram on.
enum ProgramId : uint32_t {
    kProgramNone = 0,
    kProgramPositionColor = 1,         // untextured, vertex colour
    kProgramPositionTextureColor = 2,  // textured, multiplied by vertex colour
    kProgramPositionTextureAlphaTest = 3,
    kProgramLabelNormal = 4,           // alpha-only glyph textures
    kFirstCustomProgram = 100,
};

struct RenderMaterial {
    uint32_t texture = 0;                // backend texture id, 0 = none
    uint32_t program = kProgramPositionColor;
    const void* programState = nullptr;  // opaque per-node uniforms; must outlive the frame
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    bool operator==(const RenderMaterial& o) const {
        return texture == o.texture && program == o.program && programState == o.programState && blend == o.blend;
    }
    bool operator!=(const RenderMaterial& o) const { return !(*this == o); }
};

enum class RenderCommandKind : uint8_t {
    Triangles,
    Quads,
    Custom,
    PushRenderTarget,
    PopRenderTarget,
    BeginClip,
    ClipContent,
    EndClip,
    PushScissor,
    PopScissor,
};

const char* renderCommandKindName(RenderCommandKind k);

struct RenderCommand {
    RenderCommandKind kind = RenderCommandKind::Triangles;
    RenderMaterial material;
    Mat4 modelView;
    // Geometry: a range of the frame's vertex array and of its index array. Indices are relative to
    // firstVertex. Quads have 4 vertices (tl, bl, tr, br) and 6 indices each.
    uint32_t firstVertex = 0, vertexCount = 0;
    uint32_t firstIndex = 0, indexCount = 0;
    // Custom: index into the frame's callbacks.
    uint32_t callback = 0;
    // PushRenderTarget: the backend target id, whether to clear it first, the clear colour, and the
    // projection to use while drawing into it.
    uint32_t renderTarget = 0;
    bool clear = false;
    Color4F clearColor = Color4F::TRANSPARENT_BLACK;
    Mat4 projection;
    // BeginClip.
    bool inverted = false;
    float alphaThreshold = 1.f;
    // PushScissor: the rectangle drawn into (see above); empty when nothing is left to draw.
    Rect scissor;
    // A short label for tests and debugging (the node's name or kind); not owned, may be null.
    const char* label = nullptr;
};

}  // namespace engine
