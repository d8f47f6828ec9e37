#include "qelCore/online/ServerFunction.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace fw {

ServerFunction& ServerFunction::getInstance() {
    static ServerFunction instance;
    return instance;
}

void ServerFunction::setMaxCachedImages(size_t n) {
    maxCachedImages_ = std::max<size_t>(n, 1);
    while (cachedKeys_.size() > maxCachedImages_) {
        engine::TextureCache::getInstance().removeTextureForKey(cachedKeys_.front());
        cachedKeys_.pop_front();
    }
}

void ServerFunction::remember(const std::string& key) {
    cachedKeys_.erase(std::remove(cachedKeys_.begin(), cachedKeys_.end(), key), cachedKeys_.end());
    cachedKeys_.push_back(key);
    while (cachedKeys_.size() > maxCachedImages_) {
        engine::TextureCache::getInstance().removeTextureForKey(cachedKeys_.front());
        cachedKeys_.pop_front();
    }
}

void ServerFunction::resetForTests() {
    for (const std::string& k : cachedKeys_) engine::TextureCache::getInstance().removeTextureForKey(k);
    cachedKeys_.clear();
    maxImageBytes_ = 2u << 20;
    maxCachedImages_ = 64;
    life_ = std::make_shared<int>(0);
}

void ServerFunction::cacheImage(const std::string& url, TextureCallback done) {
    if (!done) {
        engine::logError("ServerFunction::cacheImage: no callback for %s", url.c_str());
        return;
    }
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(url);
    request->setRequestType(engine::HttpRequest::Type::Get);
    request->setTag("cacheImage");
    request->setLifeToken(life_);
    request->setResponseCallback([this, url, done](engine::HttpClient*, engine::HttpResponse* response) {
        if (!response || !response->isSucceed()) {
            engine::logError("Error buffer: %s", response ? response->getErrorBuffer().c_str() : "no response");
            done(nullptr);
            return;
        }
        const auto& body = response->getResponseData();
        if (body.size() > maxImageBytes_) {
            engine::logError("Error buffer: picture of %zu bytes over the limit of %zu (%s)", body.size(),
                             maxImageBytes_, url.c_str());
            done(nullptr);
            return;
        }
        engine::Image image;
        if (body.empty() || !image.initWithImageData(reinterpret_cast<const uint8_t*>(body.data()), body.size())) {
            engine::logError("Error buffer: not a picture (%s)", url.c_str());
            done(nullptr);
            return;
        }
        engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(image, url);
        if (texture) remember(url);
        done(texture);
    });
    engine::HttpClient::getInstance()->send(request);
}

}  // namespace fw
