#pragma once
// Textures by key: a file path (as given) or any key an image was added under.
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Image;

class TextureCache {
public:
    static TextureCache& getInstance();

    // The cached texture of the path, else loads the file (search paths apply), caches and returns it.
    // Null (logged) when the file is missing or not a picture. The cache owns the texture (retain it to
    // keep it past removeTexture / removeAllTextures).
    Texture2D* addImage(const std::string& path);
    // Makes a texture of the picture under the key, replacing nothing: an existing key returns its texture.
    Texture2D* addImage(const Image& image, const std::string& key);
    // Caches an existing texture under the key (replaces).
    void addTexture(Texture2D* texture, const std::string& key);
    Texture2D* getTextureForKey(const std::string& key) const;
    // The key a texture is cached under ("" when not cached).
    std::string getKeyForTexture(const Texture2D* texture) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Textures no one but the cache holds.
    void removeUnusedTextures();
    size_t size() const { return textures_.size(); }

    // A shared 2x2 white texture: the fallback of sprites whose picture is missing. Made on the first
    // call and owned by the cache.
    Texture2D* getWhiteTexture();

private:
    TextureCache() = default;
    std::map<std::string, RefPtr<Texture2D>> textures_;
    RefPtr<Texture2D> white_;
};

}  // namespace engine
