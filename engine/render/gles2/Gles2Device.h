#pragma once
// The GL ES 2 device behind textures and programs: it keeps, per handle, the GL object and the generation
// of GL objects it was made in. The generation is this backend's own: it rises whenever all GL objects
// were lost (a context made again, another context made current), so a handle made in an older
// generation reads as not ready and its owner hands its data in again. The backend's renderer, batcher
// and render targets compare their own GL objects with it the same way.
#include <unordered_map>

#include "engine/render/GpuDevice.h"

namespace engine {
namespace gles2 {

class Gles2Device : public GpuDevice {
public:
    static Gles2Device& instance();

    // The generation of GL objects (backend code only).
    static uint32_t generation();
    // All GL objects are gone: every handle must be made again.
    static void bumpGeneration();

    uint32_t createTexture() override;
    void destroyTexture(uint32_t texture) override;
    void releaseTexture(uint32_t texture) override;
    bool isTextureReady(uint32_t texture) const override;
    bool uploadTexture(uint32_t texture, int width, int height, const uint8_t* rgba, unsigned& error) override;
    bool uploadTextureRows(uint32_t texture, int width, int height, int firstRow, int rows, const uint8_t* rgba,
                           unsigned& error) override;
    bool writeTextureRows(uint32_t texture, int width, int height, int firstRow, int rows, const uint8_t* rgba,
                          unsigned& error) override;
    void applyTextureParams(uint32_t texture, const GpuTextureParams& params) override;
    bool bindTexture(uint32_t texture, int unit) override;
    unsigned textureName(uint32_t texture) const override;

    uint32_t createProgram() override;
    void destroyProgram(uint32_t program) override;
    bool isProgramReady(uint32_t program) const override;
    bool buildProgram(uint32_t program, const std::string& vertexSource, const std::string& fragmentSource,
                      std::string& log) override;
    unsigned programName(uint32_t program) const override;
    bool useProgram(uint32_t program) override;
    int uniformLocation(uint32_t program, const std::string& name) override;
    void setUniformFloats(int location, int count, const float* values) override;
    void setUniformMat4(int location, const float* matrix) override;
    void setUniformInt(int location, int value) override;
    void setActiveTextureUnit(int unit) override;

    bool hasExtension(const std::string& name) override;
    int maxTextureSize() override;

private:
    Gles2Device() = default;
    struct Object {
        unsigned name = 0;
        uint32_t generation = 0;
        int rowsLeft = 0;  // a texture made in stripes: the rows not written yet
        int width = 0, height = 0;  // a texture's size
    };
    // The live GL name of a texture whose rows are all written (0 otherwise).
    unsigned complete(uint32_t texture) const;
    // The live GL name of a handle (0 when it has none in this generation).
    unsigned live(const std::unordered_map<uint32_t, Object>& m, uint32_t handle) const;
    bool borderClampSupported();

    std::unordered_map<uint32_t, Object> textures_;
    std::unordered_map<uint32_t, Object> programs_;
    uint32_t nextTexture_ = 1;
    uint32_t nextProgram_ = 1;
    int borderClamp_ = -1;  // unknown until asked in a context
};

}  // namespace gles2
}  // namespace engine
