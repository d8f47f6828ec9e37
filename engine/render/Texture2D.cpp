#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/render/GLDevice.h"

#ifndef GL_CLAMP_TO_BORDER
#define GL_CLAMP_TO_BORDER 0x812D
#endif
#ifndef GL_TEXTURE_BORDER_COLOR
#define GL_TEXTURE_BORDER_COLOR 0x1004
#endif

namespace engine {

namespace {
uint32_t gNextId = 1;
bool borderClampSupported() {
    static int cached = -1;
    if (cached < 0 && GLDevice::isContextCurrent()) {
        const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        bool es32 = v && std::string(v).find("OpenGL ES 3.2") != std::string::npos;
        cached = (es32 || GLDevice::hasExtension("GL_OES_texture_border_clamp") ||
                  GLDevice::hasExtension("GL_EXT_texture_border_clamp"))
                     ? 1
                     : 0;
    }
    return cached == 1;
}
int validWrap(int w) {
    switch (w) {
        case Texture2D::kRepeat:
        case Texture2D::kClampToEdge:
        case Texture2D::kMirroredRepeat:
            return w;
        case Texture2D::kClampToBorder:
            return borderClampSupported() ? w : Texture2D::kClampToEdge;
        default:
            return Texture2D::kClampToEdge;
    }
}
int validFilter(int f, bool mag) {
    if (f == Texture2D::kNearest || f == Texture2D::kLinear) return f;
    if (!mag && (f == GL_NEAREST_MIPMAP_NEAREST || f == GL_LINEAR_MIPMAP_NEAREST || f == GL_NEAREST_MIPMAP_LINEAR ||
                 f == GL_LINEAR_MIPMAP_LINEAR))
        return (f == GL_NEAREST_MIPMAP_NEAREST || f == GL_NEAREST_MIPMAP_LINEAR) ? Texture2D::kNearest
                                                                                   : Texture2D::kLinear;
    return Texture2D::kLinear;
}
}  // namespace

static std::unordered_map<uint32_t, Texture2D*>& textureRegistry() {
    static std::unordered_map<uint32_t, Texture2D*> m;
    return m;
}

Texture2D::Texture2D() : id_(gNextId++) { textureRegistry()[id_] = this; }

Texture2D::~Texture2D() {
    releaseGLObject();
    textureRegistry().erase(id_);
}

Texture2D* Texture2D::findById(uint32_t id) {
    auto& m = textureRegistry();
    auto it = m.find(id);
    return it == m.end() ? nullptr : it->second;
}

Texture2D* Texture2D::createWithImage(const Image& image) {
    auto* t = new Texture2D();
    if (!t->initWithImage(image)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createWithRawRGBA(const uint8_t* rgba, int width, int height, bool premultiplied) {
    auto* t = new Texture2D();
    if (!t->initWithRawRGBA(rgba, width, height, premultiplied)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createWhite(int width, int height) {
    if (width <= 0 || height <= 0 || width > 64 || height > 64) width = height = 2;
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4, 255);
    return createWithRawRGBA(px.data(), width, height, true);
}

Texture2D* Texture2D::createRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0 || width > Image::kMaxDimension || height > Image::kMaxDimension) {
        logError("Texture2D: bad render-target size %dx%d", width, height);
        return nullptr;
    }
    auto* t = new Texture2D();
    t->width_ = width;
    t->height_ = height;
    t->renderTarget_ = true;
    t->premultiplied_ = true;
    t->autorelease();
    return t;
}

bool Texture2D::initWithImage(const Image& image) {
    if (image.empty()) {
        logError("Texture2D: empty picture");
        return false;
    }
    bool wasPremultiplied = image.isPremultipliedAlpha();
    if (!initWithRawRGBA(image.getData().data(), image.getWidth(), image.getHeight(), wasPremultiplied))
        return false;
    hasAlpha_ = image.hasAlpha();
    return true;
}

bool Texture2D::initWithRawRGBA(const uint8_t* rgba, int width, int height, bool premultiplied) {
    if (!rgba || width <= 0 || height <= 0 || width > Image::kMaxDimension || height > Image::kMaxDimension) {
        logError("Texture2D: bad raw texture %dx%d", width, height);
        return false;
    }
    releaseGLObject();
    width_ = width;
    height_ = height;
    pixels_.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    if (!premultiplied) {
        for (size_t i = 0; i < pixels_.size(); i += 4) {
            unsigned a = pixels_[i + 3];
            for (int c = 0; c < 3; ++c) pixels_[i + c] = uint8_t((pixels_[i + c] * a + 127) / 255);
        }
    }
    premultiplied_ = true;
    hasAlpha_ = true;
    renderTarget_ = false;
    if (GLDevice::isContextCurrent()) upload();
    return true;
}

void Texture2D::setTexParameters(const TexParams& params) {
    params_ = params;
    paramsDirty_ = true;
    if (glName_ && glGeneration_ == GLDevice::generation() && GLDevice::isContextCurrent()) {
        glBindTexture(GL_TEXTURE_2D, glName_);
        applyParams();
    }
}

void Texture2D::setAntiAliasTexParameters() {
    TexParams p = params_;
    p.minFilter = p.magFilter = kLinear;
    setTexParameters(p);
}

void Texture2D::setAliasTexParameters() {
    TexParams p = params_;
    p.minFilter = p.magFilter = kNearest;
    setTexParameters(p);
}

void Texture2D::setBorderColor(float r, float g, float b, float a) {
    border_[0] = r;
    border_[1] = g;
    border_[2] = b;
    border_[3] = a;
    setTexParameters(params_);
}

void Texture2D::applyParams() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, validFilter(params_.minFilter, false));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, validFilter(params_.magFilter, true));
    int ws = validWrap(params_.wrapS), wt = validWrap(params_.wrapT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, ws);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wt);
    if ((ws == GL_CLAMP_TO_BORDER || wt == GL_CLAMP_TO_BORDER) && borderClampSupported())
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border_);
    paramsDirty_ = false;
}

bool Texture2D::upload() {
    if (!GLDevice::isContextCurrent()) return false;
    if (!renderTarget_ && pixels_.empty()) {
        // Lost after the GL objects were dropped: read the source again.
        Image img;
        if (sourcePath_.empty() || !img.initWithImageFile(sourcePath_)) {
            logError("Texture2D: cannot make texture %u again (no pixels, source \"%s\")", id_,
                     sourcePath_.c_str());
            return false;
        }
        img.premultiplyAlpha();
        pixels_ = img.getData();
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 renderTarget_ ? nullptr : pixels_.data());
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        logError("Texture2D: upload of %dx%d failed (GL error 0x%x)", width_, height_, err);
        glDeleteTextures(1, &name);
        return false;
    }
    glName_ = name;
    glGeneration_ = GLDevice::generation();
    applyParams();
    // Textures with a source file read it again when needed; others keep their pixels.
    if (!sourcePath_.empty()) std::vector<uint8_t>().swap(pixels_);
    return true;
}

unsigned Texture2D::getName() {
    if (!GLDevice::isContextCurrent()) return 0;
    if (glName_ && glGeneration_ != GLDevice::generation()) glName_ = 0;  // lost with the old context
    if (!glName_) upload();
    return glName_;
}

bool Texture2D::bind(int unit) {
    unsigned name = getName();
    if (!name) return false;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, name);
    if (paramsDirty_) applyParams();
    return true;
}

void Texture2D::setSourcePath(const std::string& path) {
    sourcePath_ = path;
    if (!path.empty() && glName_) std::vector<uint8_t>().swap(pixels_);
}

void Texture2D::releaseGLObject() {
    if (glName_ && glGeneration_ == GLDevice::generation() && GLDevice::isContextCurrent()) {
        GLuint n = glName_;
        glDeleteTextures(1, &n);
    }
    glName_ = 0;
}

}  // namespace engine
