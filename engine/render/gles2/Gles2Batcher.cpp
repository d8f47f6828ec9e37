/*
 * Collects triangles in main memory and sends them to GL in as few draw calls as the materials
 * allow. addTriangles and addQuads call begin, which flushes when the material changes, then
 * append vertices already transformed on the CPU and indices counted from the start of the batch.
 * flush uploads both arrays, draws once and empties them, also when it cannot draw. The pending
 * material holds plain pointers, so its texture and program state must live until that flush.
 */
#include "engine/render/gles2/Gles2Batcher.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/GLDevice.h"
#include "engine/render/gles2/Gles2Device.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace gles2 {

namespace {
// Each draw call holds at most this many vertices (16-bit indices).
constexpr size_t kMaxBatchVertices = 65532;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Column-major, with the translation in m[12] to m[14]; the bottom row is ignored, so a
// perspective matrix does not work here. The old x, y and z are copied first because each result
// needs all three.
inline void transform(const float* m, BatchVertex& v) {
    float x = v.x, y = v.y, z = v.z;
    v.x = m[0] * x + m[4] * y + m[8] * z + m[12];
    v.y = m[1] * x + m[5] * y + m[9] * z + m[13];
    v.z = m[2] * x + m[6] * y + m[10] * z + m[14];
}
}  // namespace

// With the identity, positions are clip coordinates until setProjection is called.
Batcher::Batcher() { std::memcpy(projection_, kIdentity, sizeof projection_); }

Batcher::~Batcher() { releaseGLObjects(); }

void Batcher::ortho(float width, float height, float out[16]) {
    std::memset(out, 0, sizeof(float) * 16);
    // Puts the origin at the bottom left. With a width of 800, x = 0 gives -1 and x = 800 gives 2
    // / 800 * 800 - 1 = 1. Depth keeps z from -1024 to 1024 in view.
    out[0] = 2.f / width;
    out[5] = 2.f / height;
    out[10] = -1.f / 1024.f;
    out[12] = -1.f;
    out[13] = -1.f;
    out[15] = 1.f;
}

bool Batcher::init() {
    if (!GLDevice::isContextCurrent()) return false;
    // Buffers of an older generation died with their context, so new ones are made without
    // deleting the old names. The capacities go back to 0, which makes the next flush allocate
    // storage.
    if (vbo_ && glGeneration_ == Gles2Device::generation()) return true;
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    vboCapacity_ = iboCapacity_ = 0;
    glGeneration_ = Gles2Device::generation();
    vertices_.reserve(4096);
    indices_.reserve(6144);
    return vbo_ != 0 && ibo_ != 0;
}

void Batcher::releaseGLObjects() {
    // A name of an older generation may by now belong to another object of the new context, so it
    // is only forgotten.
    if (vbo_ && glGeneration_ == Gles2Device::generation() && GLDevice::isContextCurrent()) {
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }
    vbo_ = ibo_ = 0;
    vboCapacity_ = iboCapacity_ = 0;
}

void Batcher::setProjection(const float m[16]) {
    // What is pending was submitted for the old projection, and flush reads projection_ when it
    // draws.
    flush();
    std::memcpy(projection_, m, sizeof projection_);
}

bool Batcher::sameMaterial(const BatchMaterial& m) const {
    return pending_ && m.texture == current_.texture && m.programState == current_.programState &&
           m.blendSrc == current_.blendSrc && m.blendDst == current_.blendDst &&
           (!m.programState || m.programState->getStateVersion() == currentVersion_);
}

void Batcher::begin(const BatchMaterial& m) {
    if (sameMaterial(m)) return;
    flush();
    current_ = m;
    currentVersion_ = m.programState ? m.programState->getStateVersion() : 0;
    pending_ = true;
}

void Batcher::reserve(size_t vertices, size_t indices) {
    if (vertices_.size() + vertices > kMaxBatchVertices) {
        BatchMaterial m = current_;
        flush();
        current_ = m;
        // flush cleared pending_. Unless it is set again, the next flush would return early and
        // the vertices about to be added would stay behind for a later material.
        pending_ = true;
    }
    (void)indices;
}

void Batcher::addTriangles(const BatchMaterial& m, const BatchVertex* v, size_t vertexCount, const uint16_t* indices,
                           size_t indexCount, const float* modelView) {
    if (!v || vertexCount == 0 || !indices || indexCount == 0) return;
    if (vertexCount > kMaxBatchVertices) {
        logError("Batcher: %zu vertices in one command is more than %zu", vertexCount, kMaxBatchVertices);
        return;
    }
    // begin goes first: it may empty the batch, and reserve reopens the batch with current_, which
    // must already be this material.
    begin(m);
    reserve(vertexCount, indexCount);
    // Indices of a command count from its own first vertex. With 100 vertices pending, its index 2
    // becomes 102; reserve has made sure that the sum fits 16 bits.
    uint16_t base = uint16_t(vertices_.size());
    size_t first = vertices_.size();
    vertices_.insert(vertices_.end(), v, v + vertexCount);
    if (modelView)
        for (size_t i = first; i < vertices_.size(); ++i) transform(modelView, vertices_[i]);
    for (size_t i = 0; i < indexCount; ++i) {
        if (indices[i] >= vertexCount) continue;  // a bad index draws nothing rather than reading past
        indices_.push_back(uint16_t(base + indices[i]));
    }
}

void Batcher::addQuads(const BatchMaterial& m, const BatchVertex* quads, size_t quadCount, const float* modelView) {
    if (!quads || quadCount == 0) return;
    begin(m);
    size_t done = 0;
    while (done < quadCount) {
        // Splits a long run over several draws: 20000 quads on an empty batch go as 16383 and then
        // 3617. Room is 0 only with at least 65529 vertices pending, so the reserve call below
        // does flush and the loop moves on.
        size_t room = (kMaxBatchVertices - vertices_.size()) / 4;
        if (room == 0) {
            reserve(kMaxBatchVertices, 0);
            continue;
        }
        size_t n = quadCount - done < room ? quadCount - done : room;
        size_t first = vertices_.size();
        vertices_.insert(vertices_.end(), quads + done * 4, quads + (done + n) * 4);
        if (modelView)
            for (size_t i = first; i < vertices_.size(); ++i) transform(modelView, vertices_[i]);
        for (size_t q = 0; q < n; ++q) {
            uint16_t b = uint16_t(first + q * 4);
            // top-left, bottom-left, top-right; bottom-right, top-right, bottom-left
            const uint16_t idx[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3), uint16_t(b + 2),
                                     uint16_t(b + 1)};
            indices_.insert(indices_.end(), idx, idx + 6);
        }
        done += n;
    }
}

void Batcher::flush() {
    if (!pending_) return;
    pending_ = false;
    if (indices_.empty()) {
        vertices_.clear();
        return;
    }
    ++stats_.flushes;
    if (!init()) {
        vertices_.clear();
        indices_.clear();
        return;
    }
    GLProgramState* state = current_.programState;
    // The modelView was applied when the vertices were added, so the program gets the identity for
    // it. If the program cannot be applied or the texture bound, the batch is dropped and not kept
    // for a later frame.
    if (!state) state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::kPositionTextureColor);
    Texture2D* tex = current_.texture ? current_.texture : TextureCache::getInstance().getWhiteTexture();
    if (!state || !state->apply(projection_, kIdentity) || !tex->bind(0)) {
        vertices_.clear();
        indices_.clear();
        return;
    }
    auto t0 = std::chrono::steady_clock::now();
    glEnable(GL_BLEND);
    glBlendFunc(current_.blendSrc, current_.blendDst);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    size_t vbytes = vertices_.size() * sizeof(BatchVertex);
    if (vbytes > vboCapacity_) {
        // Twice the need is allocated, so slowly growing batches seldom reallocate: 1000 vertices
        // need 24000 bytes and get 48000, enough up to 2000 vertices.
        vboCapacity_ = vbytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboCapacity_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vbytes), vertices_.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    size_t ibytes = indices_.size() * sizeof(uint16_t);
    if (ibytes > iboCapacity_) {
        iboCapacity_ = ibytes * 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(iboCapacity_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ibytes), indices_.data());
    glEnableVertexAttribArray(GLProgram::kAttribPosition);
    glEnableVertexAttribArray(GLProgram::kAttribColor);
    glEnableVertexAttribArray(GLProgram::kAttribTexCoord);
    // Offsets into BatchVertex: 12 bytes of position, 4 of colour, then the texture coordinates at
    // 16. They refer to the buffer bound now, and colour bytes are scaled so that 255 reads as
    // 1.0.
    glVertexAttribPointer(GLProgram::kAttribPosition, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<void*>(0));
    glVertexAttribPointer(GLProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex),
                          reinterpret_cast<void*>(12));
    glVertexAttribPointer(GLProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<void*>(16));
    glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += int(indices_.size() / 3);
    stats_.vertices += int(vertices_.size());
    // With a buffer left bound, GL would take a client memory pointer given later as an offset
    // into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    stats_.glMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    vertices_.clear();
    indices_.clear();
}

}  // namespace gles2
}  // namespace engine
