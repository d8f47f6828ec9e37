#pragma once
// Packed images: clip-animation pictures stored as a ".bin" file in place of the picture's own extension.
//
//   offset 0  4  payload length L, big-endian signed 32-bit
//   offset 4  4  kind, big-endian signed 32-bit
//   offset 8  L  payload
//
// Kind 0: a PNG without its 8-byte signature and its final 12-byte IEND chunk (both are put back).
// Kind 1: a complete image file. Any other kind, a negative L, or L beyond the data is an error.
// A missing or corrupt packed image is a logged error and gives no texture; callers must cope with null.
#include <cstdint>
#include <string>

#include "engine/platform/FileUtils.h"

namespace engine {
class Image;
class Texture2D;
}

namespace fw {

class EncryptManager {
public:
    static EncryptManager& getInstance();

    // img/a.png -> img/a.bin; only the file's own extension is replaced, and a file without one keeps
    // its name ("a.dir/b" and "noext" stay as they are; a dot in a folder name is never an extension).
    static std::string packedName(const std::string& path);
    // The bytes for the image decoder; false (logged, with `where` naming the file) when corrupt.
    static bool unpack(const uint8_t* data, size_t size, engine::Bytes& image, const std::string& where);
    // Reads and unpacks the packed image that stands for path; false (logged) when missing or corrupt.
    static bool loadImageBytes(const std::string& path, engine::Bytes& image);

    // The texture for the packed image that stands for path, cached in the engine's texture cache under
    // the ".bin" name (a second call returns the cached texture without reading the file). Null, with a
    // logged error, when the packed file is missing, corrupt or not a decodable picture.
    // A packed image that preloadEncryptImage is decoding is waited for, never decoded a second time.
    engine::Texture2D* addEncryptImage(const std::string& path);
    // Starts reading, unpacking and decoding the packed image of path on the image loader's thread; the
    // texture is cached under the ".bin" name at the start of a later tick, so the frame that first
    // draws it decodes nothing. A missing or corrupt file is logged there and gives no texture.
    void preloadEncryptImage(const std::string& path);
    // Whether the packed image of path is still on its way from the loader thread.
    bool isEncryptImageLoading(const std::string& path);

    static const uint8_t kPngSignature[8];
    static const uint8_t kPngIend[12];

private:
    EncryptManager() = default;
    // Reads, unpacks and decodes (not premultiplied); false, logged, when any of it fails.
    static bool decodePacked(const std::string& path, engine::Image& image);
};

}  // namespace fw
