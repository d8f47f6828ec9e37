#pragma once
// What textures and programs ask of the drawing backend, without naming GL. A texture or program keeps
// its own data (pixels or their source file, parameters, shader texts, uniform values) and holds a handle
// that the backend gave it. The handle stays valid when the backend loses its context and makes a new
// one: the backend then reports the handle as not ready, and the owner hands its data in again. How the
// backend tells a lost object from a live one (its generation of GL objects) is the backend's own
// business. The gles2 backend implements this (engine/render/gles2/Gles2Device).
#include <cstdint>
#include <string>

namespace engine {

// Filter and wrap values of a texture, as the GL numbers (data files pass them as they stand).
struct GpuTextureParams {
    int minFilter = 0x2601;
    int magFilter = 0x2601;
    int wrapS = 0x812F;
    int wrapT = 0x812F;
    float border[4] = {0, 0, 0, 0};  // used with clamp-to-border where the device has it
};

class GpuDevice {
public:
    virtual ~GpuDevice() = default;

    // ---- Textures ----
    // A new handle without storage.
    virtual uint32_t createTexture() = 0;
    // Frees the object behind the handle (if it lives in the current context) and the handle.
    virtual void destroyTexture(uint32_t texture) = 0;
    // Frees the object behind the handle, keeps the handle (the next upload makes it again).
    virtual void releaseTexture(uint32_t texture) = 0;
    // True when the handle has an object in the current context.
    virtual bool isTextureReady(uint32_t texture) const = 0;
    // Makes the object (again) with w x h premultiplied RGBA pixels (null: storage only, for a render
    // target); pixels of the size of a live object are written into it. False with `error` set when the
    // device refuses it.
    virtual bool uploadTexture(uint32_t texture, int width, int height, const uint8_t* rgba, unsigned& error) = 0;
    // Makes the object in stripes: rows [firstRow, firstRow + rows) of a w x h texture, `rgba` holding
    // those rows only. The stripe at row 0 makes the object (again); each later one must follow the last
    // (false with `error` 0 when it does not, or when the object was lost meanwhile: start again at 0).
    // The handle is not ready until its last row is written.
    virtual bool uploadTextureRows(uint32_t texture, int width, int height, int firstRow, int rows,
                                   const uint8_t* rgba, unsigned& error) = 0;
    // Writes rows [firstRow, firstRow + rows) of a live, whole w x h object in place, `rgba` holding those
    // rows only (a texture whose pixels changed in a band of rows, such as a glyph page that took glyphs).
    // False with `error` 0 when there is no such object (lost, still taking stripes, of another size):
    // the owner then uploads it whole.
    virtual bool writeTextureRows(uint32_t texture, int width, int height, int firstRow, int rows,
                                  const uint8_t* rgba, unsigned& error) = 0;
    // Binds the texture and applies its parameters (filters and wraps the device lacks fall back).
    virtual void applyTextureParams(uint32_t texture, const GpuTextureParams& params) = 0;
    // Binds the texture to a unit; false when it is not ready.
    virtual bool bindTexture(uint32_t texture, int unit) = 0;
    // The device's own name of the object (0 when not ready): for backend code such as render targets.
    virtual unsigned textureName(uint32_t texture) const = 0;

    // ---- Programs ----
    virtual uint32_t createProgram() = 0;
    virtual void destroyProgram(uint32_t program) = 0;
    virtual bool isProgramReady(uint32_t program) const = 0;
    // Compiles and links the two stages (attributes a_position, a_color, a_texCoord at 0, 1, 2). False
    // with the compiler's or linker's log ("link: ..." for the linker) when they do not build.
    virtual bool buildProgram(uint32_t program, const std::string& vertexSource, const std::string& fragmentSource,
                              std::string& log) = 0;
    virtual unsigned programName(uint32_t program) const = 0;
    virtual bool useProgram(uint32_t program) = 0;
    // -1 when the program has no such uniform.
    virtual int uniformLocation(uint32_t program, const std::string& name) = 0;
    // Uniforms of the program in use: 1 to 4 floats, a 4x4 matrix (column-major), an int.
    virtual void setUniformFloats(int location, int count, const float* values) = 0;
    virtual void setUniformMat4(int location, const float* matrix) = 0;
    virtual void setUniformInt(int location, int value) = 0;
    // Makes a texture unit the active one (after binding textures to other units).
    virtual void setActiveTextureUnit(int unit) = 0;

    // ---- The device ----
    virtual bool hasExtension(const std::string& name) = 0;
    virtual int maxTextureSize() = 0;
};

}  // namespace engine
