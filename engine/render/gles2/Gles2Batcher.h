#pragma once
// The GL ES 2 drawing core: textured, coloured triangles in one streaming vertex buffer. Consecutive
// submissions with the same texture, program state (and its uniform values) and blend function go
// into one draw call; anything else (another material, a stencil or target change, a custom GL
// command) flushes first. Vertices are 24 bytes: x, y, z floats, r, g, b, a bytes, u, v floats.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Texture2D;
class GLProgramState;

namespace gles2 {

struct BatchVertex {
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};
static_assert(sizeof(BatchVertex) == 24, "vertex layout is 24 bytes");

struct BatchMaterial {
    Texture2D* texture = nullptr;         // null: the white texture
    GLProgramState* programState = nullptr;  // null: the built-in textured program
    unsigned blendSrc = 1;                // GL_ONE
    unsigned blendDst = 0x0303;           // GL_ONE_MINUS_SRC_ALPHA
};

struct BatchStats {
    int drawCalls = 0;
    int triangles = 0;
    int vertices = 0;
    int flushes = 0;
    double glMs = 0;  // time inside buffer uploads and draw calls
};

class Batcher {
public:
    Batcher();
    ~Batcher();
    // Makes the buffers; needs a current context.
    bool init();
    void releaseGLObjects();  // forgets the GL names (after GL loss) or deletes them

    // Column-major 4x4 projection for the target drawn into (a 2-D orthographic one by default).
    void setProjection(const float m[16]);
    const float* projection() const { return projection_; }
    static void ortho(float width, float height, float out[16]);

    // Vertices in world space (or in the space of `modelView` when given; column-major 4x4).
    void addTriangles(const BatchMaterial& m, const BatchVertex* v, size_t vertexCount, const uint16_t* indices,
                      size_t indexCount, const float* modelView = nullptr);
    // Quads of 4 vertices in the order top-left, bottom-left, top-right, bottom-right.
    void addQuads(const BatchMaterial& m, const BatchVertex* quads, size_t quadCount,
                  const float* modelView = nullptr);
    // Draws what is pending.
    void flush();

    const BatchStats& stats() const { return stats_; }
    void resetStats() { stats_ = BatchStats(); }

private:
    bool sameMaterial(const BatchMaterial& m) const;
    void begin(const BatchMaterial& m);
    void reserve(size_t vertices, size_t indices);

    float projection_[16];
    std::vector<BatchVertex> vertices_;
    std::vector<uint16_t> indices_;
    BatchMaterial current_;
    uint64_t currentVersion_ = 0;
    bool pending_ = false;
    unsigned vbo_ = 0, ibo_ = 0;
    uint32_t glGeneration_ = 0;
    size_t vboCapacity_ = 0, iboCapacity_ = 0;
    BatchStats stats_;
};

}  // namespace gles2
}  // namespace engine
