#pragma once
// fw::ServerFunction: the server client's picture download. cacheImage GETs an address through the
// engine's HTTP client, decodes the body into an image and keeps it in the engine's texture cache under
// the address, then answers with the texture (null on any failure; "Error buffer: %s" is logged with the
// client's error text). The callback runs exactly once, on the main thread.
//
// Limits: a body larger than maxImageBytes is refused; the pictures this client added to the texture
// cache are bounded by maxCachedImages (the oldest added is dropped first).
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Texture2D;
}

namespace fw {

class ServerFunction {
public:
    using TextureCallback = std::function<void(engine::Texture2D*)>;

    static ServerFunction& getInstance();

    // done must be set (a call without it is refused and logged).
    void cacheImage(const std::string& url, TextureCallback done);

    void setMaxImageBytes(size_t bytes) { maxImageBytes_ = bytes; }
    size_t getMaxImageBytes() const { return maxImageBytes_; }
    void setMaxCachedImages(size_t n);
    size_t getMaxCachedImages() const { return maxCachedImages_; }
    // The texture-cache keys this client added, oldest first.
    const std::deque<std::string>& cachedKeys() const { return cachedKeys_; }
    // Drops what this client added to the texture cache and the settings (tests).
    void resetForTests();

private:
    ServerFunction() = default;
    void remember(const std::string& key);

    size_t maxImageBytes_ = 2u << 20;
    size_t maxCachedImages_ = 64;
    std::deque<std::string> cachedKeys_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace fw
