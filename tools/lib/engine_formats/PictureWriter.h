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
bool writePngFile(const std::string& path, const Canvas& c);
bool encodeJpeg(const Canvas& c, int quality, std::vector<uint8_t>& out);
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeText(const std::string& path, const std::string& text);

}  // namespace tools
