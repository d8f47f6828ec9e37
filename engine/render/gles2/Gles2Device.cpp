/*
 * Hands out stable number handles for textures and programs and keeps the GL object behind each in
 * a table. Every entry records the generation it was made in; bumpGeneration makes all older names
 * count as gone, and live() gives 0 for them until the owner uploads or builds again under the
 * same handle. Textures can be filled whole or in stripes from the top, with rowsLeft telling how
 * much is still to come. Calls that need a GL object report failure or do nothing when the handle
 * has no live one.
 */
#include "engine/render/gles2/Gles2Device.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "engine/render/GLDevice.h"

#ifndef GL_CLAMP_TO_BORDER
#define GL_CLAMP_TO_BORDER 0x812D
#endif
#ifndef GL_TEXTURE_BORDER_COLOR
#define GL_TEXTURE_BORDER_COLOR 0x1004
#endif

namespace engine {
namespace gles2 {

namespace {
// Starts at 1, so a Batcher, whose glGeneration_ starts at 0, does not match before its first
// init.
uint32_t gGeneration = 1;

// Only level 0 is ever uploaded here, and a texture with a mipmap filter but no mipmaps does not
// sample properly. Such a filter becomes its plain counterpart, GL_NEAREST_MIPMAP_LINEAR giving
// GL_NEAREST; for magnifying, anything but the two plain filters becomes GL_LINEAR.
int validFilter(int f, bool mag) {
    if (f == GL_NEAREST || f == GL_LINEAR) return f;
    if (!mag && (f == GL_NEAREST_MIPMAP_NEAREST || f == GL_LINEAR_MIPMAP_NEAREST || f == GL_NEAREST_MIPMAP_LINEAR ||
                 f == GL_LINEAR_MIPMAP_LINEAR))
        return (f == GL_NEAREST_MIPMAP_NEAREST || f == GL_NEAREST_MIPMAP_LINEAR) ? GL_NEAREST : GL_LINEAR;
    return GL_LINEAR;
}

// Returns 0 on failure, with the shader deleted and GL's message added to the log under the name
// of its stage.
GLuint compile(GLenum type, const std::string& src, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::string l(size_t(len > 0 ? len : 1), '\0');
        glGetShaderInfoLog(s, len, nullptr, &l[0]);
        log += (type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + l;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

Gles2Device& Gles2Device::instance() {
    static Gles2Device* d = new Gles2Device();  // lives for the whole process, like the GL objects' owners
    return *d;
}

uint32_t Gles2Device::generation() { return gGeneration; }
// Nothing is deleted: the old names belong to a context that is gone, and the new one may give out
// the same numbers.
void Gles2Device::bumpGeneration() { ++gGeneration; }

// The one test of whether a handle has a usable GL object: 0 for an unknown handle, one with
// nothing uploaded or built, and one from an older generation.
unsigned Gles2Device::live(const std::unordered_map<uint32_t, Object>& m, uint32_t handle) const {
    auto it = m.find(handle);
    if (it == m.end() || !it->second.name || it->second.generation != gGeneration) return 0;
    return it->second.name;
}

bool Gles2Device::borderClampSupported() {
    // A negative value means not asked yet. Without a context the answer is false but is not
    // stored, so a later call can still find out. ES 3.2 has border clamping in its core, so there
    // the extensions are not needed.
    if (borderClamp_ < 0 && GLDevice::isContextCurrent()) {
        const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        bool es32 = v && std::string(v).find("OpenGL ES 3.2") != std::string::npos;
        borderClamp_ =
            (es32 || hasExtension("GL_OES_texture_border_clamp") || hasExtension("GL_EXT_texture_border_clamp")) ? 1
                                                                                                                 : 0;
    }
    return borderClamp_ == 1;
}

// ---- Textures ----

uint32_t Gles2Device::createTexture() {
    // Needs no context, as GL is not touched until the upload. The handle stays the same while the
    // GL name behind it may change with each upload.
    const uint32_t h = nextTexture_++;
    textures_[h] = Object{};
    return h;
}

void Gles2Device::releaseTexture(uint32_t texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    if (GLuint n = live(textures_, texture); n && GLDevice::isContextCurrent()) glDeleteTextures(1, &n);
    // The entry stays, empty, so the handle can be uploaded to again.
    it->second = Object{};
}

void Gles2Device::destroyTexture(uint32_t texture) {
    // The release comes first because it finds the GL name through the entry.
    releaseTexture(texture);
    textures_.erase(texture);
}

// Like live(), but also 0 while stripes are missing, so a half-filled texture counts as not ready.
unsigned Gles2Device::complete(uint32_t texture) const {
    const GLuint name = live(textures_, texture);
    return name && textures_.at(texture).rowsLeft == 0 ? name : 0;
}

bool Gles2Device::isTextureReady(uint32_t texture) const { return complete(texture) != 0; }

unsigned Gles2Device::textureName(uint32_t texture) const { return complete(texture); }

bool Gles2Device::uploadTexture(uint32_t texture, int width, int height, const uint8_t* rgba, unsigned& error) {
    auto it = textures_.find(texture);
    if (it == textures_.end() || !GLDevice::isContextCurrent()) {
        error = 0;
        return false;
    }
    if (GLuint old = live(textures_, texture)) {
        // Only a finished texture is written in place: one still being filled would keep its
        // rowsLeft and never become ready. A null rgba asks for fresh storage and so takes the
        // path below.
        if (rgba && it->second.rowsLeft == 0 && it->second.width == width && it->second.height == height) {
            // New pixels of the same size (a glyph page that took glyphs): written into the object's
            // storage, which the driver need not allocate and clear again.
            glBindTexture(GL_TEXTURE_2D, old);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            const GLenum err = glGetError();
            if (err == GL_NO_ERROR) return true;
            error = err;
            releaseTexture(texture);
            return false;
        }
        glDeleteTextures(1, &old);
        // Emptied before the new object is made, so a failure below leaves a handle that is not
        // ready and no deleted name.
        it->second = Object{};
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    // A new object has GL's default parameters, and the default minifying filter wants mipmaps, so
    // applyTextureParams has to follow before it is drawn with.
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = err;
        glDeleteTextures(1, &name);
        return false;
    }
    // The 0 is rowsLeft: a whole upload is ready at once. uploadTextureRows raises it afterwards
    // for its own use.
    it->second = Object{name, gGeneration, 0, width, height};
    return true;
}

bool Gles2Device::uploadTextureRows(uint32_t texture, int width, int height, int firstRow, int rows,
                                    const uint8_t* rgba, unsigned& error) {
    // A false result with error still 0 means the call was refused before GL was asked for
    // anything.
    error = 0;
    auto it = textures_.find(texture);
    if (it == textures_.end() || !GLDevice::isContextCurrent() || !rgba || width <= 0 || height <= 0 ||
        firstRow < 0 || rows <= 0 || firstRow + rows > height)
        return false;
    // Row 0 starts over at any time with new storage. A later stripe must begin exactly where the
    // last one ended, so stripes cannot be skipped, repeated or reordered.
    if (firstRow == 0) {
        // Storage first, then the stripe: the rows the next stripes write stay unset until then, and the
        // handle reads as not ready meanwhile.
        if (!uploadTexture(texture, width, height, nullptr, error)) return false;
        it->second.rowsLeft = height;
    } else if (!live(textures_, texture) || it->second.rowsLeft != height - firstRow) {
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, it->second.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = err;
        releaseTexture(texture);
        return false;
    }
    // For a height of 1000 in stripes of 400, rowsLeft goes 1000, 600, 200, 0. The stripe at row
    // 400 is taken because 1000 - 400 is the 600 left, and the one at row 800 brings the last 200
    // rows and makes the texture ready.
    it->second.rowsLeft = height - (firstRow + rows);
    return true;
}

bool Gles2Device::writeTextureRows(uint32_t texture, int width, int height, int firstRow, int rows,
                                   const uint8_t* rgba, unsigned& error) {
    error = 0;
    auto it = textures_.find(texture);
    if (it == textures_.end() || !GLDevice::isContextCurrent() || !rgba || firstRow < 0 || rows <= 0 ||
        firstRow + rows > height)
        return false;
    // Changes rows of a finished texture of the same size, in any order, and leaves rowsLeft
    // alone. After a GL error the whole texture is released and has to be uploaded again.
    const GLuint name = complete(texture);
    if (!name || it->second.width != width || it->second.height != height) return false;
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const GLenum err = glGetError();
    if (err == GL_NO_ERROR) return true;
    error = err;
    releaseTexture(texture);
    return false;
}

void Gles2Device::applyTextureParams(uint32_t texture, const GpuTextureParams& p) {
    // Asks live() and not complete(), so the parameters can be set while stripes are still coming.
    GLuint name = live(textures_, texture);
    if (!name || !GLDevice::isContextCurrent()) return;
    glBindTexture(GL_TEXTURE_2D, name);
    auto wrap = [this](int w) {
        switch (w) {
            case GL_REPEAT:
            case GL_CLAMP_TO_EDGE:
            case GL_MIRRORED_REPEAT:
                return w;
            case GL_CLAMP_TO_BORDER:
                // Without border support the edge pixels are repeated instead, and the border
                // colour is not sent.
                return borderClampSupported() ? w : GL_CLAMP_TO_EDGE;
            default:
                return GL_CLAMP_TO_EDGE;
        }
    };
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, validFilter(p.minFilter, false));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, validFilter(p.magFilter, true));
    const int ws = wrap(p.wrapS), wt = wrap(p.wrapT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, ws);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wt);
    if ((ws == GL_CLAMP_TO_BORDER || wt == GL_CLAMP_TO_BORDER) && borderClampSupported())
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, p.border);
}

// Leaves the unit active, so a later upload or applyTextureParams binds its texture there too. It
// does not look at rowsLeft; isTextureReady tells whether the picture is whole. On false the unit
// keeps what it had.
bool Gles2Device::bindTexture(uint32_t texture, int unit) {
    GLuint name = live(textures_, texture);
    if (!name || !GLDevice::isContextCurrent()) return false;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, name);
    return true;
}

// ---- Programs ----

uint32_t Gles2Device::createProgram() {
    const uint32_t h = nextProgram_++;
    programs_[h] = Object{};
    return h;
}

void Gles2Device::destroyProgram(uint32_t program) {
    if (GLuint n = live(programs_, program); n && GLDevice::isContextCurrent()) glDeleteProgram(n);
    programs_.erase(program);
}

bool Gles2Device::isProgramReady(uint32_t program) const { return live(programs_, program) != 0; }

unsigned Gles2Device::programName(uint32_t program) const { return live(programs_, program); }

bool Gles2Device::buildProgram(uint32_t program, const std::string& vertexSource, const std::string& fragmentSource,
                               std::string& log) {
    auto it = programs_.find(program);
    if (it == programs_.end() || !GLDevice::isContextCurrent()) return false;
    it->second = Object{};
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, log);
    // The fragment shader is compiled only after the vertex shader succeeded, so the log names one
    // failing stage at a time.
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragmentSource, log) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Takes effect at linking, so it must come before glLinkProgram. Batcher sets its attribute
    // pointers by fixed index without asking the program, so the GLProgram attribute constants
    // must name these same slots.
    glBindAttribLocation(p, 0, "a_position");
    glBindAttribLocation(p, 1, "a_color");
    glBindAttribLocation(p, 2, "a_texCoord");
    glLinkProgram(p);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::string l(size_t(len > 0 ? len : 1), '\0');
        glGetProgramInfoLog(p, len, nullptr, &l[0]);
        glDeleteProgram(p);
        log = "link: " + l;
        return false;
    }
    it->second = Object{p, gGeneration};
    return true;
}

bool Gles2Device::useProgram(uint32_t program) {
    GLuint n = live(programs_, program);
    if (!n) return false;
    glUseProgram(n);
    return true;
}

int Gles2Device::uniformLocation(uint32_t program, const std::string& name) {
    GLuint n = live(programs_, program);
    // GL silently ignores a uniform set at location -1, so a missing name or program needs no
    // check before the setters.
    return n ? glGetUniformLocation(n, name.c_str()) : -1;
}

void Gles2Device::setUniformFloats(int location, int count, const float* v) {
    // count is the number of components of one value, not of array elements. Anything outside 1 to
    // 3 is sent as four, so v must then hold four floats. This and the setters below act on the
    // program in use, so useProgram goes first.
    switch (count) {
        case 1: glUniform1fv(location, 1, v); break;
        case 2: glUniform2fv(location, 1, v); break;
        case 3: glUniform3fv(location, 1, v); break;
        default: glUniform4fv(location, 1, v); break;
    }
}

// Column-major like Batcher's matrices; ES 2 accepts no transposing here.
void Gles2Device::setUniformMat4(int location, const float* m) { glUniformMatrix4fv(location, 1, GL_FALSE, m); }
void Gles2Device::setUniformInt(int location, int value) { glUniform1i(location, value); }
void Gles2Device::setActiveTextureUnit(int unit) { glActiveTexture(GL_TEXTURE0 + unit); }

// ---- The device ----

bool Gles2Device::hasExtension(const std::string& name) {
    if (!GLDevice::isContextCurrent()) return false;
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!ext) return false;
    // Spaces around both the list and the name match whole words only: GL_OES_texture_border is
    // not found in GL_OES_texture_border_clamp, and the first and last names need no special case.
    std::string all = std::string(" ") + ext + " ";
    return all.find(" " + name + " ") != std::string::npos;
}

int Gles2Device::maxTextureSize() {
    // An assumed limit while there is no context. Nothing is stored, so a call made once a context
    // is current gives the real one.
    if (!GLDevice::isContextCurrent()) return 4096;
    GLint v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    return v > 0 ? v : 2048;
}

}  // namespace gles2
}  // namespace engine
