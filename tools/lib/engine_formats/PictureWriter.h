#pragma once
// Writers of pictures for tests and demo content: PNG (through the engine's encoder) and JPEG, and a
// small RGBA canvas to paint rectangles, circles and gradients on.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Canvas {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, rows top to bottom

    Canvas(int w, int h, uint32_t fill = 0x00000000);
    // Colours are 0xRRGGBBAA. Rectangles are [x, x + w) x [y, y + h), y down from the top.
    void fillRect(int x, int y, int w, int h, uint32_t rgba);
    void fillCircle(float cx, float cy, float r, uint32_t rgba);
    void set(int x, int y, uint32_t rgba);
    uint32_t get(int x, int y) const;
    // Copies another canvas in at (x, y) (no blending).
    void blit(const Canvas& src, int x, int y);
};

bool encodePngCanvas(const Canvas& c, std::vector<uint8_t>& out);
// withAlpha false writes an RGB picture (no alpha channel, as many painting programs save).
bool writePngFile(const std::string& path, const Canvas& c, bool withAlpha = true);
bool encodeJpeg(const Canvas& c, int quality, std::vector<uint8_t>& out);

// 16-bit PNGs as image editors and scanners write them: grey, RGB or RGBA samples (rows top to bottom,
// channels interleaved), plain or interlaced (Adam7), with or without a colour chunk.
enum class Png16Color { Gray, Rgb, Rgba };
enum class PngColorChunk { None, Srgb, Gamma45 };  // Gamma45: a gAMA of 1/2.2 (0.45455)
bool encodePng16(const std::vector<uint16_t>& samples, int width, int height, Png16Color color, bool interlaced,
                 PngColorChunk chunk, std::vector<uint8_t>& out);

// CMYK JPEGs as print tools write them. The canvas's colours are turned into ink (C = 255 - R, ...,
// K = 0). Adobe: an Adobe marker with inverted ink values (as the usual photo editor stores them);
// without it the plain values. Ycck: the Adobe YCCK transform (implies the marker).
enum class JpegInk { Cmyk, CmykAdobe, YcckAdobe };
bool encodeJpegInk(const Canvas& c, int quality, JpegInk ink, std::vector<uint8_t>& out);
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeText(const std::string& path, const std::string& text);

}  // namespace tools
