/*
 * Keeps textures in a map from key to counted reference and fills it in two ways: at once on the
 * calling thread, or through the image loader's thread. An asynchronous load opens an entry in
 * loading_, the loader's callback puts the decoded picture in a mailbox, and the main thread takes
 * it out, makes the texture and runs the waiting callbacks. Only the mailbox is locked; textures_
 * and loading_ have no lock and belong to the main thread. Requests also look into the mailbox
 * themselves, so a picture can become a texture before its queued main-thread call runs.
 */
#include "engine/render/TextureCache.h"

#include <mutex>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/image/Image.h"
#include "engine/image/ImageLoader.h"
#include "engine/platform/FileUtils.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second.get();
    // On its way from the loader thread: waited for, not decoded a second time; one that arrived since
    // the tick began is made a texture by the look itself.
    if (isLoading(path)) return finishLoading(path);
    // isLoading may just have collected the picture and made its texture, so the map is asked
    // again. A picture that arrived but gave no texture leaves nothing here, and the file is tried
    // once more on this thread.
    it = textures_.find(path);
    if (it != textures_.end()) return it->second.get();
    Image img;
    if (!img.initWithImageFile(path)) return nullptr;  // logged
    auto t = RefPtr<Texture2D>::adopt(new Texture2D());
    if (!t->initWithImage(std::move(img))) return nullptr;
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    t->setSourcePath(full.empty() ? path : full);
    textures_[path] = t;
    return t.get();
}

namespace {
// Pictures the loader thread finished, until the main thread makes them textures.
struct Mailbox {
    std::mutex m;
    std::map<std::string, std::pair<std::shared_ptr<Image>, std::string>> arrived;
};
Mailbox& mailbox() {
    static Mailbox* box = new Mailbox();  // the loader thread may still post at exit
    return *box;
}
// Moves the picture out and drops the entry under one lock, so each arrival is handed out once.
// True with a null image means the load ended without a picture; false means nothing has arrived
// yet.
bool takeArrived(const std::string& path, std::shared_ptr<Image>& image, std::string& full) {
    Mailbox& b = mailbox();
    std::lock_guard<std::mutex> l(b.m);
    auto it = b.arrived.find(path);
    if (it == b.arrived.end()) return false;
    image = std::move(it->second.first);
    full = std::move(it->second.second);
    b.arrived.erase(it);
    return true;
}
}  // namespace

void TextureCache::addImageAsync(const std::string& path, std::function<void(Texture2D*)> done) {
    addImageAsync(path, nullptr, std::move(done));
}

void TextureCache::addImageAsync(const std::string& path, Decode decode,
                                 std::function<void(Texture2D*)> done) {
    if (path.empty()) {
        if (done) done(nullptr);
        return;
    }
    // Collecting may run the earlier waiters right here and remove the loading_ entry, so it comes
    // before both lookups.
    collectArrived(path);
    auto it = textures_.find(path);
    if (it != textures_.end()) {
        if (done) done(it->second.get());
        return;
    }
    auto waiting = loading_.find(path);
    if (waiting != loading_.end()) {
        if (done) waiting->second.push_back(std::move(done));
        return;
    }
    // The entry is made even without a callback: its presence is what isLoading reads, what stops
    // a second load of the path, and what collectArrived needs before it takes a picture out.
    auto& waiters = loading_[path];
    if (done) waiters.push_back(std::move(done));
    // A picture of a file is read again from it after a lost context; one of a wrapper keeps its pixels.
    const bool fromFile = !decode;
    ImageLoader::getInstance().load(
        path, std::move(decode), [path, fromFile](std::unique_ptr<Image> image, const std::string& full) {
            {
                Mailbox& b = mailbox();
                std::lock_guard<std::mutex> l(b.m);
                b.arrived[path] = {std::shared_ptr<Image>(std::move(image)),
                                   fromFile ? (full.empty() ? path : full) : std::string()};
            }
            // Made a texture at the start of a tick, uploaded in stripes over the following ones.
            runOnMainThread([path] { TextureCache::getInstance().collectArrived(path, true); });
        });
}

Texture2D* TextureCache::finishLoading(const std::string& path) {
    if (isLoading(path)) {
        // The loader thread only fills the mailbox, so after the wait the texture is still to be
        // made here. The main-thread call queued for this load then finds no loading_ entry and
        // does nothing.
        ImageLoader::getInstance().wait();
        collectArrived(path);
    }
    return getTextureForKey(path);
}

bool TextureCache::isLoading(const std::string& path) {
    collectArrived(path);
    return loading_.count(path) != 0;
}

void TextureCache::collectArrived(const std::string& path, bool inStripes) {
    if (!loading_.count(path)) return;
    std::shared_ptr<Image> img;
    std::string full;
    if (takeArrived(path, img, full)) finishAsync(path, img.get(), full, inStripes);
}

void TextureCache::finishAsync(const std::string& path, Image* image, const std::string& fullPath, bool inStripes) {
    auto waiting = loading_.find(path);
    if (waiting == loading_.end()) return;
    // The waiters are moved out and the entry erased before any of them runs: a callback may ask
    // for the same path again, which must neither change the list being walked nor find the path
    // still loading.
    std::vector<std::function<void(Texture2D*)>> waiters = std::move(waiting->second);
    loading_.erase(waiting);
    Texture2D* texture = getTextureForKey(path);
    if (!texture && image) {
        auto t = RefPtr<Texture2D>::adopt(new Texture2D());
        t->setUploadInStripes(inStripes);
        if (t->initWithImage(std::move(*image))) {
            if (!fullPath.empty()) t->setSourcePath(fullPath);
            textures_[path] = t;
            texture = t.get();
        }
    }
    for (auto& fn : waiters)
        if (fn) fn(texture);
}

Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second.get();
    auto t = RefPtr<Texture2D>::adopt(new Texture2D());
    if (!t->initWithImage(image)) return nullptr;
    textures_[key] = t;
    return t.get();
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture || key.empty()) return;
    textures_[key] = RefPtr<Texture2D>(texture);
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.get();
}

std::string TextureCache::getKeyForTexture(const Texture2D* texture) const {
    for (auto& [k, t] : textures_)
        if (t.get() == texture) return k;
    return "";
}

void TextureCache::removeTexture(Texture2D* texture) {
    // addTexture can put one texture under several keys, so the walk goes on after a hit.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture) it = textures_.erase(it);
        else ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) { textures_.erase(key); }

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference. A plain pointer got from addImage adds
        // nothing to the count, so it does not keep its texture here.
        if (it->second->getReferenceCount() == 1) it = textures_.erase(it);
        else ++it;
    }
}

Texture2D* TextureCache::getWhiteTexture() {
    if (!white_) {
        // 2 x 2 pixels of 4 bytes, 16 bytes of 255: opaque white. It is held in white_ and not in
        // textures_, so removeAllTextures and size() leave it out.
        std::vector<uint8_t> px(2 * 2 * 4, 255);
        white_ = RefPtr<Texture2D>::adopt(new Texture2D());
        white_->initWithRawRGBA(px.data(), 2, 2, true);
    }
    return white_.get();
}

}  // namespace engine
