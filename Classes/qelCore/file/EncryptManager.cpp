/*
 * Turns a picture path into the bytes, image or texture of the packed file that stands in for it.
 * The immediate and the background route both end in decodePacked, which gets its bytes through
 * loadImageBytes and unpack, so they accept and reject the same files. The shared state is the
 * engine's texture cache: both routes key it by packedName, which lets an immediate request find,
 * or wait for, a background one.
 */
#include "qelCore/file/EncryptManager.h"

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/render/TextureCache.h"
#include "qelCore/base/InputStream.h"

namespace fw {

const uint8_t EncryptManager::kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
const uint8_t EncryptManager::kPngIend[12] = {0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
                                              0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

EncryptManager& EncryptManager::getInstance() {
    static EncryptManager instance;
    return instance;
}

std::string EncryptManager::packedName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A file without an extension of its own is its own packed file (the packager names it so).
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    // Only the last dot counts, so a.b.png becomes a.b.bin. Pictures that differ in nothing but
    // their extension share one packed file and one cache entry.
    return path.substr(0, dot) + ".bin";
}

bool EncryptManager::unpack(const uint8_t* data, size_t size, engine::Bytes& image,
                            const std::string& where) {
    image.clear();
    InputStream in(data, static_cast<unsigned long>(size));
    int32_t length = in.ReadJInt32();
    int32_t kind = in.ReadJInt32();
    GD_FAIL_IF(in.failed(), "packed image %s: header is truncated", where.c_str());
    // The payload may be shorter than what remains: a length of 100 with 120 bytes left passes and
    // the last 20 are ignored. Once this check holds, payload to payload + n lies inside data,
    // which the copies below rely on.
    if (length < 0 || static_cast<uint64_t>(length) > in.remaining()) {
        return GD_FAIL("packed image %s: payload length %d does not fit the %llu bytes after the header",
                       where.c_str(), length, static_cast<unsigned long long>(in.remaining()));
    }
    const uint8_t* payload = in.data() + in.tell();
    const size_t n = static_cast<size_t>(length);
    if (kind == 0) {
        // Reserves the final size so the three inserts need no reallocation. A payload of 100
        // bytes gives 120: signature at 0, payload at 8, end chunk at 108.
        image.reserve(n + sizeof(kPngSignature) + sizeof(kPngIend));
        image.insert(image.end(), kPngSignature, kPngSignature + sizeof(kPngSignature));
        image.insert(image.end(), payload, payload + n);
        image.insert(image.end(), kPngIend, kPngIend + sizeof(kPngIend));
        return true;
    }
    if (kind == 1) {
        image.assign(payload, payload + n);
        return true;
    }
    return GD_FAIL("packed image %s: unknown kind %d", where.c_str(), kind);
}

bool EncryptManager::loadImageBytes(const std::string& path, engine::Bytes& image) {
    const std::string name = packedName(path);
    engine::Bytes file;
    if (!engine::FileUtils::getInstance().getDataFromFile(name, file)) {
        engine::logError("packed image %s (for %s) is missing", name.c_str(), path.c_str());
        // unpack empties image itself; this path never reaches it, so it clears here to leave no
        // old bytes after a failure.
        image.clear();
        return false;
    }
    return unpack(file.data(), file.size(), image, name);
}

engine::Texture2D* EncryptManager::addEncryptImage(const std::string& path) {
    const std::string name = packedName(path);
    auto& cache = engine::TextureCache::getInstance();
    if (engine::Texture2D* t = cache.getTextureForKey(name)) return t;
    // One on its way is waited for; one that arrived is made a texture by the look itself.
    if (cache.isLoading(name)) return cache.finishLoading(name);
    // A background load can finish between the first lookup and the isLoading test, so both would
    // miss it. Looking again avoids decoding the file twice.
    if (engine::Texture2D* t = cache.getTextureForKey(name)) return t;
    engine::Image image;
    if (!decodePacked(path, image)) return nullptr;
    engine::Texture2D* t = cache.addImage(image, name);
    if (!t) engine::logError("packed image %s: no texture could be made", name.c_str());
    return t;
}

bool EncryptManager::decodePacked(const std::string& path, engine::Image& image) {
    engine::Bytes bytes;
    if (!loadImageBytes(path, bytes)) return false;
    if (!image.initWithImageData(bytes.data(), bytes.size())) {
        engine::logError("packed image %s does not hold a picture that can be decoded",
                         packedName(path).c_str());
        return false;
    }
    return true;
}

// The lambda holds its own copy of path because it can run after this call has returned.
void EncryptManager::preloadEncryptImage(const std::string& path) {
    // Reading and unpacking touch only the file layer, which the loader thread may use.
    engine::TextureCache::getInstance().addImageAsync(
        packedName(path), [path](const std::string&, engine::Image& out) { return decodePacked(path, out); });
}

bool EncryptManager::isEncryptImageLoading(const std::string& path) {
    return engine::TextureCache::getInstance().isLoading(packedName(path));
}

}  // namespace fw
