#pragma once
// A 2-D texture. Its pixels are premultiplied RGBA (straight pictures are premultiplied when loaded).
// A texture keeps its data (pixels, or the file to read them from again, and its parameters); the drawing
// backend keeps the GL object behind a handle it hands out (engine/render/GpuDevice.h). Without a
// current context (the null backend) a texture keeps its size and parameters only; with one it makes
// its object on first use, and again after the backend lost its objects (the handle is then not ready).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class GpuDevice;
class Image;

class Texture2D : public Ref {
public:
    // GL ES 2 filter and wrap values, kept as the GL numbers so data files can pass them as they stand.
    enum : int {
        kNearest = 0x2600,
        kLinear = 0x2601,
        kRepeat = 0x2901,
        kClampToEdge = 0x812F,
        kMirroredRepeat = 0x8370,
        kClampToBorder = 0x812D,  // only where the GL has border clamping; otherwise clamp to edge
    };
    struct TexParams {
        int minFilter = kLinear;
        int magFilter = kLinear;
        int wrapS = kClampToEdge;
        int wrapT = kClampToEdge;
    };

    Texture2D();
    ~Texture2D() override;

    // Autoreleased; null on failure.
    static Texture2D* createWithImage(const Image& image);
    static Texture2D* createWithRawRGBA(const uint8_t* rgba, int width, int height, bool premultiplied);
    // A w x h opaque white texture: what a sprite shows when its picture cannot be loaded.
    static Texture2D* createWhite(int width = 2, int height = 2);
    // A texture that a render target draws into (no pixels of its own).
    static Texture2D* createRenderTarget(int width, int height);

    bool initWithImage(const Image& image);
    // The same, taking the picture's pixels over instead of copying them (the picture is left empty):
    // a picture decoded on the loader thread becomes a texture without a copy in the main thread's frame.
    bool initWithImage(Image&& image);
    bool initWithRawRGBA(const uint8_t* rgba, int width, int height, bool premultiplied);
    // Replaces rows [firstRow, firstRow + rows) of the kept pixels with `rgba` (those rows only, this
    // texture's width, premultiplied) and writes just them into the GL object when it is live; a lost or
    // unfinished object is made whole on its next use. False (nothing changed) for a texture that keeps
    // no pixels of its own (loaded from a file, a render target) or rows outside it: set it whole then.
    bool updateRows(int firstRow, int rows, const uint8_t* rgba);
    // As initWithRawRGBA of premultiplied pixels, but a GL object made now is given rows [firstRow,
    // firstRow + rows) only: for pixels of which nothing outside those rows is drawn until updateRows
    // hands them in (a glyph page made with its first glyphs). A lost object is made again whole.
    bool initWithRawRGBARows(const uint8_t* rgba, int width, int height, int firstRow, int rows);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // The size in points (pixels / content scale; the desktop and tests use scale 1).
    float getContentWidth() const { return float(width_); }
    float getContentHeight() const { return float(height_); }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    bool hasAlpha() const { return hasAlpha_; }

    void setTexParameters(const TexParams& params);
    const TexParams& getTexParameters() const { return params_; }
    void setAntiAliasTexParameters();  // linear filtering
    void setAliasTexParameters();      // nearest filtering
    // RGBA 0..1; used with kClampToBorder where the GL supports it.
    void setBorderColor(float r, float g, float b, float a);

    // The file this texture was loaded from (the cache sets it); used to reload after GL loss.
    void setSourcePath(const std::string& path);
    const std::string& getSourcePath() const { return sourcePath_; }

    // A number unique among live textures; the batcher compares it.
    uint32_t getId() const { return id_; }
    // The live texture with that id, or null.
    static Texture2D* findById(uint32_t id);
    // The backend's name of the texture (the GL name), made (or made again) on demand; 0 without a
    // current context. For backend code; nodes draw through render commands.
    unsigned getName();
    // Binds to a texture unit (making the object on demand); false without a current context.
    bool bind(int unit = 0);
    // Drops the backend's object (the texture is made again on its next use).
    void releaseGLObject();
    bool isRenderTarget() const { return renderTarget_; }

    // Makes the GL object of the pixels this texture takes next in stripes of rows over the coming ticks
    // (at most kStripeBytes a tick, for all such textures together) instead of at once, so a big picture
    // costs no frame its whole upload. Until its last stripe is in, the texture is not ready: a draw of
    // it is left out of its frame (it waits by frame, and is never drawn half). Pictures of one stripe or
    // less are made at once.
    void setUploadInStripes(bool on) { inStripes_ = on; }
    // True while the stripes of this texture are being uploaded.
    bool isUploadingInStripes() const { return stripeRow_ >= 0; }
    // Uploads the next stripes of the textures uploading in stripes, at most `budgetBytes` of pixels
    // (at least one stripe); false while some are left. The engine runs it at the start of each tick.
    static bool uploadStripes(size_t budgetBytes = kStripeBytes);
    static constexpr size_t kStripeBytes = 256 * 1024;

private:
    // Takes rgba (width x height x 4 bytes) as the texture's pixels and uploads them when it can.
    bool adoptPixels(std::vector<uint8_t>&& rgba, int width, int height, bool premultiplied);
    bool upload();
    // Uploads up to `rows` more rows (`written` of them); true when this texture is finished with (done,
    // or given up: it is then made whole on its next use).
    bool uploadNextStripe(int rows, int& written);
    void stopStripes();
    void applyParams(GpuDevice& device);
    // The handle of this texture on `device`, asked for on first use.
    uint32_t handle(GpuDevice& device);

    int width_ = 0;
    int height_ = 0;
    bool premultiplied_ = true;
    bool hasAlpha_ = true;
    bool renderTarget_ = false;
    TexParams params_;
    float border_[4] = {0, 0, 0, 0};
    bool paramsDirty_ = true;
    std::string sourcePath_;
    // Pixels kept to (re)create the GL texture: dropped after upload for textures with a source file.
    std::vector<uint8_t> pixels_;
    GpuDevice* device_ = nullptr;  // the device that gave the handle (not owned)
    uint32_t handle_ = 0;
    uint32_t id_ = 0;
    bool inStripes_ = false;
    int stripeRow_ = -1;  // the next row to upload in stripes; -1 when not uploading in stripes
};

}  // namespace engine
