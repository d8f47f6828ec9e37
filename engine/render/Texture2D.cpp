/*
 * Keeps a texture's pixels and settings on the CPU side and makes its GL object from them through
 * the current device. New pixels normally go through adoptPixels(), which premultiplies them, then
 * uploads them at once or queues the texture for stripes that a main-thread call sends over later
 * ticks. getName() is where a missing or lost object is made again, so most failed device calls
 * only release the object and leave the rest to it. The id registry and the stripe list are shared
 * by all textures, hold plain pointers and take no lock.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/base/Fail.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/render/GLDevice.h"

namespace engine {

namespace {
uint32_t gNextId = 1;
}  // namespace

// A function-local static exists from its first use, so a texture built during static
// initialization still finds the map. The map does not own its textures; the destructor takes each
// one out.
static std::unordered_map<uint32_t, Texture2D*>& textureRegistry() {
    static std::unordered_map<uint32_t, Texture2D*> m;
    return m;
}

namespace {
// The textures uploading in stripes, oldest first (a texture leaves the list when it is done or goes
// away), and the post of the main-thread call that uploads the next stripes.
struct StripeUploads {
    // Plain pointers: stopStripes() in the destructor keeps a dead texture from staying here.
    std::vector<Texture2D*> textures;
    uint64_t posted = 0;  // the id of the call waiting in the main-thread queue; 0: none
    uint64_t nextId = 0;
};
StripeUploads& stripeUploads() {
    static StripeUploads* s = new StripeUploads();  // calls in the main-thread queue may outlive statics
    return *s;
}
// Dropped unrun (a cleared queue), the call lets the next one be posted.
struct StripeTicket {
    // Compared before clearing, because a newer call may already be posted. Call 1 runs, sets
    // posted to 0 and posts call 2; when ticket 1 then dies, posted is 2 and stays.
    uint64_t id = 0;
    ~StripeTicket() {
        if (stripeUploads().posted == id) stripeUploads().posted = 0;
    }
};
// Keeps at most one call waiting, so it may be called as often as wanted; with a call pending or
// an empty list it does nothing.
void postStripes() {
    StripeUploads& s = stripeUploads();
    if (s.posted || s.textures.empty()) return;
    s.posted = ++s.nextId;
    // Copies of the lambda share this one ticket, so its destructor runs once, when the last copy
    // is gone, whether the call ran or not.
    auto ticket = std::make_shared<StripeTicket>();
    ticket->id = s.posted;
    runOnMainThread([ticket] {
        // Cleared before the upload; otherwise postStripes() below would see a call still waiting
        // and the remaining stripes would never be posted from here.
        stripeUploads().posted = 0;
        if (!Texture2D::uploadStripes()) postStripes();
    });
}
}  // namespace

Texture2D::Texture2D() : id_(gNextId++) { textureRegistry()[id_] = this; }

Texture2D::~Texture2D() {
    stopStripes();
    // device_ is not owned, so the device has to outlive the textures that hold its handles.
    if (device_ && handle_) device_->destroyTexture(handle_);
    textureRegistry().erase(id_);
}

// A handle belongs to one device: when another device asks, a new handle is fetched and the
// texture counts as belonging to that one from then on.
uint32_t Texture2D::handle(GpuDevice& device) {
    if (!handle_ || device_ != &device) {
        device_ = &device;
        handle_ = device.createTexture();
    }
    return handle_;
}

Texture2D* Texture2D::findById(uint32_t id) {
    auto& m = textureRegistry();
    auto it = m.find(id);
    return it == m.end() ? nullptr : it->second;
}

Texture2D* Texture2D::createWithImage(const Image& image) {
    return createInit(new Texture2D(), [&](Texture2D& t) { return t.initWithImage(image); });
}

Texture2D* Texture2D::createWithRawRGBA(const uint8_t* rgba, int width, int height, bool premultiplied) {
    return createInit(new Texture2D(),
                      [&](Texture2D& t) { return t.initWithRawRGBA(rgba, width, height, premultiplied); });
}

Texture2D* Texture2D::createWhite(int width, int height) {
    // A side outside 1..64 replaces both sides: 100x10 gives 2x2, not 64x10.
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
    return autoreleased(t);
}

bool Texture2D::initWithImage(const Image& image) {
    GD_FAIL_IF(image.empty(), "Texture2D: empty picture");
    bool wasPremultiplied = image.isPremultipliedAlpha();
    if (!initWithRawRGBA(image.getData().data(), image.getWidth(), image.getHeight(), wasPremultiplied))
        return false;
    // Set after the call, since adoptPixels() sets hasAlpha_ to true for whatever it takes.
    hasAlpha_ = image.hasAlpha();
    return true;
}

bool Texture2D::initWithImage(Image&& image) {
    GD_FAIL_IF(image.empty(), "Texture2D: empty picture");
    const int w = image.getWidth(), h = image.getHeight();
    // A named rvalue reference is an lvalue, so this picks the copying overload and does not call
    // itself.
    if (w <= 0 || h <= 0 || image.getData().size() != size_t(w) * size_t(h) * 4) return initWithImage(image);
    const bool wasPremultiplied = image.isPremultipliedAlpha();
    const bool alpha = image.hasAlpha();
    std::vector<uint8_t> rgba;
    // From here on the picture has lost its pixels, even if adoptPixels() refuses the size.
    rgba.swap(image.getMutableData());
    if (!adoptPixels(std::move(rgba), w, h, wasPremultiplied)) return false;
    hasAlpha_ = alpha;
    return true;
}

bool Texture2D::initWithRawRGBA(const uint8_t* rgba, int width, int height, bool premultiplied) {
    if (!rgba || width <= 0 || height <= 0 || width > Image::kMaxDimension || height > Image::kMaxDimension) {
        return GD_FAIL("Texture2D: bad raw texture %dx%d", width, height);
    }
    const size_t n = size_t(width) * size_t(height) * 4;
    std::vector<uint8_t> pixels;
    // The pixels it replaces leave their buffer when they are as big (a glyph page taking glyphs): the
    // copy needs no new allocation.
    if (pixels_.size() == n) pixels.swap(pixels_);
    pixels.assign(rgba, rgba + n);
    return adoptPixels(std::move(pixels), width, height, premultiplied);
}

bool Texture2D::initWithRawRGBARows(const uint8_t* rgba, int width, int height, int firstRow, int rows) {
    GpuDevice* d = GLDevice::current();
    // Without a context, in stripe mode or with arguments out of range, the whole-texture path
    // takes over; it also reports a null pointer or a bad size.
    if (!d || inStripes_ || !rgba || width <= 0 || height <= 0 || width > Image::kMaxDimension ||
        height > Image::kMaxDimension || firstRow < 0 || rows < 0 || firstRow + rows > height)
        return initWithRawRGBA(rgba, width, height, true);
    const size_t n = size_t(width) * size_t(height) * 4;
    std::vector<uint8_t> pixels;
    if (pixels_.size() == n) pixels.swap(pixels_);
    pixels.assign(rgba, rgba + n);
    // Stripes still queued for the old pixels would write into the new object, and a stripeRow_
    // left at 0 or more would make getName() keep returning 0.
    stopStripes();
    releaseGLObject();
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
    premultiplied_ = hasAlpha_ = true;
    renderTarget_ = false;
    // Storage, then the rows that are drawn; on any refusal the object is made whole on its next use.
    unsigned err = 0;
    if (!d->uploadTexture(handle(*d), width, height, nullptr, err)) {
        releaseGLObject();
        return true;
    }
    applyParams(*d);
    if (rows > 0 && !d->writeTextureRows(handle_, width, height, firstRow, rows,
                                         pixels_.data() + size_t(firstRow) * size_t(width) * 4, err))
        releaseGLObject();
    return true;
}

// The kept pixels change first and the GL object second, so true means the pixels are stored, not
// that the GL object has them yet.
bool Texture2D::updateRows(int firstRow, int rows, const uint8_t* rgba) {
    const size_t rowBytes = size_t(width_) * 4;
    if (!rgba || renderTarget_ || width_ <= 0 || firstRow < 0 || rows <= 0 || firstRow + rows > height_ ||
        pixels_.size() != rowBytes * size_t(height_))
        return false;
    uint8_t* dst = pixels_.data() + size_t(firstRow) * rowBytes;
    std::copy(rgba, rgba + size_t(rows) * rowBytes, dst);
    // With stripeRow_ at 10, a change from row 12 on needs nothing more, as later stripes read it
    // from pixels_; a change from row 8 touches rows already sent.
    if (stripeRow_ >= 0) {
        // Rows already sent in stripes changed: the object is made whole on its next use.
        if (firstRow < stripeRow_) {
            stopStripes();
            releaseGLObject();
        }
        return true;
    }
    GpuDevice* d = GLDevice::current();
    if (!d || d != device_ || !handle_ || !d->isTextureReady(handle_)) return true;  // made whole on next use
    unsigned err = 0;
    if (!d->writeTextureRows(handle_, width_, height_, firstRow, rows, dst, err)) {
        if (err) logError("Texture2D: writing rows %d..%d of %dx%d failed (GL error 0x%x); made whole on next use",
                          firstRow, firstRow + rows, width_, height_, err);
        releaseGLObject();
    }
    return true;
}

// The caller vouches that rgba holds width x height x 4 bytes; only the dimensions are checked
// here.
bool Texture2D::adoptPixels(std::vector<uint8_t>&& rgba, int width, int height, bool premultiplied) {
    if (width <= 0 || height <= 0 || width > Image::kMaxDimension || height > Image::kMaxDimension) {
        return GD_FAIL("Texture2D: bad raw texture %dx%d", width, height);
    }
    // Also keeps this texture from standing in the stripe list twice when it is pushed again
    // below.
    stopStripes();
    // A live object of the same size takes the new pixels in place (the upload below).
    if (!GLDevice::isContextCurrent() || width != width_ || height != height_ || renderTarget_) releaseGLObject();
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    if (!premultiplied) {
        for (size_t i = 0; i < pixels_.size(); i += 4) {
            unsigned a = pixels_[i + 3];
            // Adding 127 rounds to nearest: 3 at alpha 128 is 384 / 255 = 1.5, and (384 + 127) /
            // 255 gives 2 where plain division gives 1. Alpha 255 leaves the value as it is, alpha
            // 0 makes it 0.
            for (int c = 0; c < 3; ++c) pixels_[i + c] = uint8_t((pixels_[i + c] * a + 127) / 255);
        }
    }
    premultiplied_ = true;
    hasAlpha_ = true;
    renderTarget_ = false;
    if (!GLDevice::isContextCurrent()) return true;
    // 256x256 is exactly kStripeBytes and goes up at once; 256x257 is queued.
    if (inStripes_ && pixels_.size() > kStripeBytes) {
        stripeRow_ = 0;
        stripeUploads().textures.push_back(this);
        postStripes();
    } else {
        upload();
    }
    return true;
}

// Only the bookkeeping ends here. An object with some rows written stays as it is, so callers
// release or replace it themselves.
void Texture2D::stopStripes() {
    if (stripeRow_ < 0) return;
    stripeRow_ = -1;
    auto& list = stripeUploads().textures;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Resets stripeRow_ directly instead of calling stopStripes(): on true, uploadStripes() erases the
// front entry itself, and a second erase would drop the next texture in the list.
bool Texture2D::uploadNextStripe(int rows, int& written) {
    written = 0;
    GpuDevice* d = GLDevice::current();
    if (!d || pixels_.size() != size_t(width_) * size_t(height_) * 4) {
        // No context now, or the pixels went: the texture is made whole on its next use.
        stripeRow_ = -1;
        return true;
    }
    const int n = std::min(rows, height_ - stripeRow_);
    unsigned err = 0;
    if (!d->uploadTextureRows(handle(*d), width_, height_, stripeRow_, n,
                              pixels_.data() + size_t(stripeRow_) * size_t(width_) * 4, err)) {
        // Starting again needs at least one row already sent. A refusal at row 0 gives up instead,
        // so a device that refuses the first stripe is not asked forever.
        if (err == 0 && stripeRow_ > 0) {
            stripeRow_ = 0;  // the object was lost meanwhile: from the top again
            return false;
        }
        stripeRow_ = -1;
        logError("Texture2D: upload of %dx%d in stripes failed (GL error 0x%x); made whole on next use", width_,
                 height_, err);
        return true;
    }
    written = n;
    stripeRow_ += n;
    if (stripeRow_ < height_) return false;
    stripeRow_ = -1;
    applyParams(*d);
    // Not before the last row is sent, since each stripe reads from pixels_. Swapping with an
    // empty vector frees the memory, which clear() would not.
    if (!sourcePath_.empty()) std::vector<uint8_t>().swap(pixels_);
    return true;
}

bool Texture2D::uploadStripes(size_t budgetBytes) {
    auto& list = stripeUploads().textures;
    size_t spent = 0;
    // The test for spent == 0 lets a stripe through even with a budget of 0. The front texture is
    // finished before the next one gets what is left of the budget.
    while (!list.empty() && (spent == 0 || spent < budgetBytes)) {
        Texture2D* t = list.front();
        const size_t rowBytes = size_t(t->width_) * 4;
        // 1024 pixels wide means 4096 bytes a row, so a full budget of 262144 gives 64 rows. With
        // less than a row left, one row still goes, slightly over budget. The width is never 0
        // here, as adoptPixels() refuses that.
        const int rows = int(std::max<size_t>(1, (budgetBytes > spent ? budgetBytes - spent : 0) / rowBytes));
        int written = 0;
        if (t->uploadNextStripe(rows, written)) list.erase(list.begin());
        else if (written == 0) break;  // started again after a loss: the rest waits for the next tick
        spent += size_t(written) * rowBytes;
    }
    return list.empty();
}

void Texture2D::setTexParameters(const TexParams& params) {
    params_ = params;
    // Stays set when there is no ready object to apply to; the upload or the next bind() then
    // applies the parameters.
    paramsDirty_ = true;
    GpuDevice* d = GLDevice::current();
    if (d && d == device_ && handle_ && d->isTextureReady(handle_)) applyParams(*d);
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
    // Passes the unchanged parameters back in just to mark them dirty and send the new border with
    // them.
    setTexParameters(params_);
}

void Texture2D::applyParams(GpuDevice& device) {
    GpuTextureParams p;
    p.minFilter = params_.minFilter;
    p.magFilter = params_.magFilter;
    p.wrapS = params_.wrapS;
    p.wrapT = params_.wrapT;
    for (int i = 0; i < 4; ++i) p.border[i] = border_[i];
    device.applyTextureParams(handle(device), p);
    paramsDirty_ = false;
}

bool Texture2D::upload() {
    GpuDevice* d = GLDevice::current();
    if (!d) return false;
    // A render target has no pixels by design, so it must not fall into the reload from file.
    if (!renderTarget_ && pixels_.empty()) {
        // Lost after the GL objects were dropped: read the source again.
        Image img;
        if (sourcePath_.empty() || !img.initWithImageFile(sourcePath_)) {
            return GD_FAIL("Texture2D: cannot make texture %u again (no pixels, source \"%s\")", id_,
                           sourcePath_.c_str());
        }
        img.premultiplyAlpha();
        pixels_ = img.getData();
    }
    unsigned err = 0;
    if (!d->uploadTexture(handle(*d), width_, height_, renderTarget_ ? nullptr : pixels_.data(), err)) {
        return GD_FAIL("Texture2D: upload of %dx%d failed (GL error 0x%x)", width_, height_, err);
    }
    applyParams(*d);
    // Textures with a source file read it again when needed; others keep their pixels.
    if (!sourcePath_.empty()) std::vector<uint8_t>().swap(pixels_);
    return true;
}

unsigned Texture2D::getName() {
    GpuDevice* d = GLDevice::current();
    if (!d) return 0;
    if (stripeRow_ >= 0) {
        // Posts again in case the waiting call was dropped with a cleared queue; otherwise it does
        // nothing.
        postStripes();  // waits by frame for its last stripe
        return 0;
    }
    if (!d->isTextureReady(handle(*d))) upload();  // first use, or lost with an old context
    return d->textureName(handle_);
}

bool Texture2D::bind(int unit) {
    // Must come first: it makes the object and sets handle_, and a nonzero name also proves there
    // is a current device for the lines below.
    if (!getName()) return false;
    GpuDevice* d = GLDevice::current();
    d->bindTexture(handle_, unit);
    if (paramsDirty_) applyParams(*d);
    return true;
}

void Texture2D::setSourcePath(const std::string& path) {
    sourcePath_ = path;
    // If the object is not ready, the pixels stay, because the coming upload still needs them and
    // drops them itself.
    if (!path.empty() && device_ && handle_ && device_->isTextureReady(handle_)) std::vector<uint8_t>().swap(pixels_);
}

void Texture2D::releaseGLObject() {
    // handle_ is kept, so the next upload fills the same handle again; only the destructor gives
    // it up.
    if (device_ && handle_) device_->releaseTexture(handle_);
}

}  // namespace engine
