#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/image/Image.h"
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
    Image img;
    if (!img.initWithImageFile(path)) return nullptr;  // logged
    auto t = RefPtr<Texture2D>::adopt(new Texture2D());
    if (!t->initWithImage(img)) return nullptr;
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    t->setSourcePath(full.empty() ? path : full);
    textures_[path] = t;
    return t.get();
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
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture) it = textures_.erase(it);
        else ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) { textures_.erase(key); }

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) it = textures_.erase(it);
        else ++it;
    }
}

Texture2D* TextureCache::getWhiteTexture() {
    if (!white_) {
        std::vector<uint8_t> px(2 * 2 * 4, 255);
        white_ = RefPtr<Texture2D>::adopt(new Texture2D());
        white_->initWithRawRGBA(px.data(), 2, 2, true);
    }
    return white_.get();
}

}  // namespace engine
