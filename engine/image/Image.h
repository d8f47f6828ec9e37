#pragma once
// Decoded pictures: PNG (libpng) and JPEG (libjpeg-turbo) from files or memory, always as 8-bit RGBA.
// 16-bit PNGs (grey, RGB, RGBA, interlaced or not) scale to 8 bits as stored, without gamma conversion;
// CMYK and YCCK JPEGs (with or without the Adobe marker's inverted ink) convert to RGB.
// Decoding is bounded: pictures wider or taller than kMaxDimension, truncated or corrupt data are refused
// with a logged error and a false result.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class ImageFormat { Unknown, Png, Jpeg, RawRGBA };

class Image {
public:
    static constexpr int kMaxDimension = 8192;
    // At most this many pixels (64 MiB of RGBA) per picture.
    static constexpr long long kMaxPixels = 4096LL * 4096LL;

    // Reads the file through FileUtils (search paths and the file delegate apply).
    bool initWithImageFile(const std::string& path);
    // Detects the format from the first bytes.
    bool initWithImageData(const uint8_t* data, size_t size);
    // Takes width x height RGBA pixels (rows top to bottom).
    bool initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied);

    static ImageFormat detectFormat(const uint8_t* data, size_t size);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    ImageFormat getFormat() const { return format_; }
    // False for pictures without an alpha channel (JPEG, PNG without alpha or tRNS).
    bool hasAlpha() const { return hasAlpha_; }
    bool isPremultipliedAlpha() const { return premultiplied_; }
    const std::vector<uint8_t>& getData() const { return data_; }
    std::vector<uint8_t>& getMutableData() { return data_; }
    bool empty() const { return data_.empty(); }

    // Multiplies colour by alpha once (no-op when already premultiplied).
    void premultiplyAlpha();
    // Divides colour by alpha once (no-op when not premultiplied).
    void unpremultiplyAlpha();
    // Flips the rows (GL read-back is bottom-up).
    void flipVertical();

    // The RGBA value of one pixel (x from the left, y from the top); 0 outside.
    uint32_t pixelAt(int x, int y) const;

    // Writes the picture as PNG (with or without the alpha channel); the file is replaced atomically.
    // Premultiplied pictures are written straight (un-premultiplied).
    bool saveToPNG(const std::string& fullPath, bool withAlpha = true) const;

private:
    bool decodePng(const uint8_t* data, size_t size);
    bool decodeJpeg(const uint8_t* data, size_t size);

    int width_ = 0;
    int height_ = 0;
    ImageFormat format_ = ImageFormat::Unknown;
    bool hasAlpha_ = false;
    bool premultiplied_ = false;
    std::vector<uint8_t> data_;
};

// Encodes width x height straight RGBA pixels (rows top to bottom) as PNG.
bool encodePng(const uint8_t* rgba, int width, int height, bool withAlpha, std::vector<uint8_t>& out);

}  // namespace engine
