/*
 * Holds the painting routines of Canvas and the encoders that turn pixels into PNG and JPEG bytes.
 * All painting goes through Canvas::set, which drops pixels outside the picture, so shapes may
 * hang over the edges. The encoders fill a byte vector in memory, and writeBytes is the one place
 * that touches the disk. Plain PNGs go through the engine's encoder, 16-bit PNGs straight through
 * libpng, and both JPEG kinds share compressJpeg.
 */
#include "PictureWriter.h"

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>

#include "engine/image/Image.h"

namespace tools {

Canvas::Canvas(int w, int h, uint32_t fill) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4) {
    fillRect(0, 0, w, h, fill);
}

// Red is the highest byte, so 0xF0D890FF is stored as F0 D8 90 FF whatever the machine's byte
// order. The pixel is replaced, not blended.
void Canvas::set(int x, int y, uint32_t c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    p[0] = uint8_t(c >> 24);
    p[1] = uint8_t(c >> 16);
    p[2] = uint8_t(c >> 8);
    p[3] = uint8_t(c);
}

// The reverse of set. Outside the picture it gives 0, which can't be told from a fully clear black
// pixel.
uint32_t Canvas::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Canvas::fillRect(int x, int y, int w, int h, uint32_t c) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) set(xx, yy, c);
}

void Canvas::fillCircle(float cx, float cy, float r, uint32_t c) {
    // The box is one pixel wider on each side because int() cuts towards zero. The distance test
    // on pixel centres below decides what is painted.
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
            float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r) set(x, y, c);
        }
}

void Canvas::blit(const Canvas& src, int x, int y) {
    // Clear source pixels are copied too and wipe what was there. Parts that fall outside this
    // canvas are dropped by set.
    for (int yy = 0; yy < src.height; ++yy)
        for (int xx = 0; xx < src.width; ++xx) set(x + xx, y + yy, src.get(xx, yy));
}

bool encodePngCanvas(const Canvas& c, std::vector<uint8_t>& out) {
    return engine::encodePng(c.rgba.data(), c.width, c.height, true, out);
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed first, whatever the write gave, so the handle is not leaked. The result
    // of closing counts as well, since buffered bytes may reach the disk only then. Empty input
    // makes an empty file and succeeds.
    return std::fclose(f) == 0 && ok;
}

bool writeText(const std::string& path, const std::string& text) {
    return writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool writePngFile(const std::string& path, const Canvas& c, bool withAlpha) {
    std::vector<uint8_t> png;
    // Encoding comes first, so a picture that can't be encoded leaves an existing file at that
    // path untouched.
    return engine::encodePng(c.rgba.data(), c.width, c.height, withAlpha, png) && writeBytes(path, png);
}

namespace {
// libpng hands over the encoded bytes in pieces; the pointer it keeps is the output vector given
// to png_set_write_fn.
void pngAppend(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Nothing to flush in memory, but it must be given: with a null function libpng would use its own,
// which takes the pointer for a FILE.
void pngFlush(png_structp) {}
}  // namespace

bool encodePng16(const std::vector<uint16_t>& samples, int width, int height, Png16Color color, bool interlaced,
                 PngColorChunk chunk, std::vector<uint8_t>& out) {
    const int channels = color == Png16Color::Gray ? 1 : color == Png16Color::Rgb ? 3 : 4;
    // The sample count must match exactly, as the row pointers below are computed from the sizes
    // alone. A 10x2 RGB picture needs 60 samples. On a mismatch the output is left alone.
    if (width <= 0 || height <= 0 || samples.size() != size_t(width) * size_t(height) * size_t(channels)) return false;
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Big-endian rows, made before setjmp so nothing with a destructor is skipped by longjmp.
    std::vector<uint8_t> rows(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // PNG stores 16-bit samples high byte first, so 0x1234 becomes 12 34.
        rows[2 * i] = uint8_t(samples[i] >> 8);
        rows[2 * i + 1] = uint8_t(samples[i]);
    }
    std::vector<png_bytep> rowPointers(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rowPointers[size_t(y)] = &rows[size_t(y) * size_t(width) * size_t(channels) * 2];
    // libpng reports errors by jumping back to this line, where the call then gives a non-zero
    // value. The output may hold the start of a picture by then.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, pngAppend, pngFlush);
    const int type = color == Png16Color::Gray  ? PNG_COLOR_TYPE_GRAY
                     : color == Png16Color::Rgb ? PNG_COLOR_TYPE_RGB
                                                : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16, type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (chunk == PngColorChunk::Srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    // libpng's fixed-point gamma is in units of 1/100000, so 45455 means 0.45455.
    if (chunk == PngColorChunk::Gamma45) png_set_gAMA_fixed(png, info, 45455);
    png_write_info(png, info);
    // Writes the whole picture at once, including the seven passes when it is interlaced, which is
    // why all the row pointers are needed together.
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

namespace {
// Compresses rows of 4-byte pixels in the given colour space; stored as `stored` (-1: the library's
// default for the input), with or without the Adobe marker.
bool compressJpeg(const uint8_t* pixels, int width, int height, J_COLOR_SPACE in, int stored, bool adobe, int quality,
                  std::vector<uint8_t>& out) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // Starting from null and 0 makes libjpeg allocate the buffer itself. It belongs to this
    // function and is freed at the end.
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    // Must be set before jpeg_set_defaults, which chooses the stored colour space from it.
    cinfo.in_color_space = in;
    jpeg_set_defaults(&cinfo);
    if (stored >= 0) {
        jpeg_set_colorspace(&cinfo, J_COLOR_SPACE(stored));
        // jpeg_set_colorspace sets the marker flag on its own, so it is overruled only afterwards.
        cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
    }
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels + size_t(cinfo.next_scanline) * size_t(width) * 4);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer's address and size are final only once jpeg_finish_compress has run.
    out.assign(mem, mem + memSize);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return true;
}
}  // namespace

bool encodeJpegInk(const Canvas& c, int quality, JpegInk ink, std::vector<uint8_t>& out) {
    std::vector<uint8_t> cmyk(size_t(c.width) * size_t(c.height) * 4);
    const bool inverted = ink != JpegInk::Cmyk;
    for (size_t i = 0; i < cmyk.size(); i += 4) {
        for (int k = 0; k < 3; ++k) {
            const uint8_t amount = uint8_t(255 - c.rgba[i + size_t(k)]);
            // Inverting the ink amount gives the channel value back. A channel of 128 is 127 of
            // ink: stored as 127 in the plain form and as 128 in the inverted ones. The canvas's
            // alpha plays no part.
            cmyk[i + size_t(k)] = inverted ? uint8_t(255 - amount) : amount;
        }
        cmyk[i + 3] = inverted ? 255 : 0;  // no black ink
    }
    // The input is CMYK in each case; for YCCK libjpeg does the conversion while compressing.
    return compressJpeg(cmyk.data(), c.width, c.height, JCS_CMYK, ink == JpegInk::YcckAdobe ? JCS_YCCK : JCS_CMYK,
                        ink != JpegInk::Cmyk, quality, out);
}

bool encodeJpeg(const Canvas& c, int quality, std::vector<uint8_t>& out) {
    // JPEG has no alpha, so the fourth byte of each pixel is skipped and clear pixels show their
    // stored colour.
    return compressJpeg(c.rgba.data(), c.width, c.height, JCS_EXT_RGBA, -1, false, quality, out);
}

}  // namespace tools
