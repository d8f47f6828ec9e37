#pragma once
// Textures by key: a file path (as given) or any key an image was added under.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Image;

class TextureCache {
public:
    static TextureCache& getInstance();

    // The cached texture of the path, else loads the file (search paths apply), caches and returns it
    // (a path that addImageAsync is loading is waited for).
    // Null (logged) when the file is missing or not a picture. The cache owns the texture (retain it to
    // keep it past removeTexture / removeAllTextures).
    Texture2D* addImage(const std::string& path);
    // The texture of the path without decoding on this thread: the picture is read and decoded by the
    // image loader's thread (engine/image/ImageLoader.h) and made a texture on the main thread at the
    // start of a later tick, where `done` runs with it (null when it cannot be loaded, logged); a big
    // picture's texture is then uploaded in stripes over the following ticks and is not drawn until its
    // last stripe is in (Texture2D::setUploadInStripes). A path in
    // the cache calls `done` at once; one that is loading already adds `done` to its waiters.
    void addImageAsync(const std::string& path, std::function<void(Texture2D*)> done = nullptr);
    // The same for a picture that `decode` reads and decodes on the loader thread (a wrapped picture
    // file), cached under `key` (what `decode` is handed). addImage(key) waits for it like any other.
    // Such a texture has no source file: it keeps its pixels to be made again after a lost context.
    using Decode = std::function<bool(const std::string& key, Image& out)>;
    void addImageAsync(const std::string& key, Decode decode, std::function<void(Texture2D*)> done = nullptr);
    // True while the picture of the path is being loaded by addImageAsync.
    bool isLoading(const std::string& path);
    // Makes the texture of a path that is loading now, waiting for the loader thread (for a caller
    // that cannot go on without it); the cached texture, or null. The waiters get it as usual.
    Texture2D* finishLoading(const std::string& path);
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
    // Caches the loaded picture of a path (when nothing else cached it meanwhile) and runs its waiters.
    // A texture made at the start of a tick (not for a caller waiting for it) uploads in stripes.
    void finishAsync(const std::string& path, Image* image, const std::string& fullPath, bool inStripes);
    // Finishes the path when its picture arrived and its main-thread call was dropped (a cleared queue).
    void collectArrived(const std::string& path, bool inStripes = false);
    std::map<std::string, RefPtr<Texture2D>> textures_;
    std::map<std::string, std::vector<std::function<void(Texture2D*)>>> loading_;
    RefPtr<Texture2D> white_;
};

}  // namespace engine
