/*
 * Turns PNG or JPEG bytes into tightly packed 8-bit RGBA rows, top row first, and writes such rows
 * back out as PNG. The first bytes choose the decoder, which fills a buffer of its own and moves
 * it into the picture only after the whole decode has worked. Both libraries report errors by
 * longjmp here, which dictates the order of allocation, setjmp and cleanup. The premultiplied flag
 * goes with the pixels, so the alpha conversions do not run twice and saving can undo them.
 */
#include "engine/image/Image.h"

#include <png.h>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

// Compares the signature only; null or too short input gives Unknown.
ImageFormat Image::detectFormat(const uint8_t* data, size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data && size >= 8 && std::memcmp(data, kPng, 8) == 0) return ImageFormat::Png;
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

bool Image::initWithImageFile(const std::string& path) {
    Bytes bytes;
    if (!FileUtils::getInstance().getDataFromFile(path, bytes)) {
        return GD_FAIL("Image: cannot read \"%s\"", path.c_str());
    }
    // The decoder logs what is wrong with the data but does not know the path, so this message
    // adds it.
    GD_FAIL_IF(!initWithImageData(bytes.data(), bytes.size()), "Image: cannot decode \"%s\"", path.c_str());
    return true;
}

bool Image::initWithImageData(const uint8_t* data, size_t size) {
    // Cleared before decoding, so a failure leaves an empty picture and not the previous one.
    data_.clear();
    width_ = height_ = 0;
    premultiplied_ = false;
    switch (detectFormat(data, size)) {
        case ImageFormat::Png:
            return decodePng(data, size);
        case ImageFormat::Jpeg:
            return decodeJpeg(data, size);
        default:
            return GD_FAIL("Image: unknown picture format (%zu bytes)", size);
    }
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied) {
    // The product is taken in 64 bits, and the area is limited apart from the sides: 8192x2048 is
    // exactly kMaxPixels and passes, 8192x8192 is refused. A refusal returns before any member
    // changes, so the previous picture stays.
    if (!rgba || width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension ||
        (long long)width * height > kMaxPixels) {
        return GD_FAIL("Image: bad raw picture %dx%d", width, height);
    }
    width_ = width;
    height_ = height;
    data_.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    format_ = ImageFormat::RawRGBA;
    hasAlpha_ = true;
    premultiplied_ = premultiplied;
    return true;
}

namespace {
// Read position and error text of one decode; libpng hands it back to the callbacks below.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
    char message[200];
};
void pngRead(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // at never passes size, so the subtraction cannot wrap. png_error does not return, so a short
    // read never reaches the memcpy.
    if (n > src->size - src->at) png_error(png, "the data ends early");
    std::memcpy(out, src->data + src->at, n);
    src->at += n;
}
// libpng requires an error handler not to return. The text is copied first because decodePng logs
// it after the jump.
void pngError(png_structp png, png_const_charp message) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(src->message, sizeof src->message, "%s", message ? message : "?");
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}
}  // namespace

// The full libpng interface with every transform named: palettes and small grey depths expand to 8 bits,
// 16-bit samples scale to 8 bits as stored (no gamma or colour-space conversion, with or without a colour
// chunk: the simplified reader takes untagged 16-bit data for linear light and changes its values),
// grey becomes RGB, a missing alpha channel becomes opaque, interlaced rows are put together.
bool Image::decodePng(const uint8_t* data, size_t size) {
    PngSource src{data, size, 0, {0}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return GD_FAIL("Image: cannot start the PNG reader");
    }
    // Kept outside the setjmp scope so nothing with a destructor is skipped by longjmp.
    auto* out = new std::vector<uint8_t>();
    auto* rows = new std::vector<png_bytep>();
    png_uint_32 width = 0, height = 0;
    bool alpha = false;
    // Has to come after both vectors exist and before the reading calls, whose errors arrive here
    // as a second return with 1. out and rows are not reassigned later, so the cleanup can rely on
    // them.
    if (setjmp(png_jmpbuf(png))) {
        logError("Image: corrupt PNG: %s", src.message);
        png_destroy_read_struct(&png, &info, nullptr);
        delete out;
        delete rows;
        return false;
    }
    png_set_read_fn(png, &src, pngRead);
    png_set_user_limits(png, kMaxDimension, kMaxDimension);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    // The user limits cover the two sides but not the area, so the pixel count is checked here,
    // before a buffer is sized from the header's numbers.
    if (width == 0 || height == 0 || width > unsigned(kMaxDimension) || height > unsigned(kMaxDimension) ||
        (long long)width * height > kMaxPixels) {
        logError("Image: PNG size %ux%u out of bounds", width, height);
        png_destroy_read_struct(&png, &info, nullptr);
        delete out;
        delete rows;
        return false;
    }
    const int colorType = png_get_color_type(png, info);
    // Taken from the file's own header, before an opaque channel is added that must not count as
    // alpha.
    alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);  // palette -> RGB, grey below 8 bits -> 8, tRNS -> alpha
    png_set_scale_16(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (!alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the transforms to the row layout, so the transform calls have to stand above this
    // line.
    png_read_update_info(png, info);
    // The row pointers below lie width * 4 bytes apart, so a longer row would run into the next
    // one. The jump reuses the cleanup above.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        std::snprintf(src.message, sizeof src.message, "unexpected row layout");
        png_longjmp(png, 1);
    }
    out->resize(size_t(width) * size_t(height) * 4);
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = out->data() + size_t(y) * size_t(width) * 4;
    png_read_image(png, rows->data());
    // Reads the chunks after the pixels too, so data cut off behind the last row still fails,
    // before any member is set.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    width_ = int(width);
    height_ = int(height);
    data_ = std::move(*out);
    delete out;
    delete rows;
    format_ = ImageFormat::Png;
    hasAlpha_ = alpha;
    premultiplied_ = false;
    return true;
}

namespace {
// mgr has to stay the first member: libjpeg knows only that pointer, and jpegErrorExit casts it
// back to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};
// Replaces the default handler, which would end the process.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}
void jpegSilence(j_common_ptr, int) {}
}  // namespace

bool Image::decodeJpeg(const uint8_t* data, size_t size) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    // Zeroed so that jpeg_destroy_decompress finds nothing to free if jpeg_create_decompress
    // itself fails.
    std::memset(&cinfo, 0, sizeof cinfo);
    err.message[0] = 0;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilence;
    // Kept outside the setjmp scope so nothing with a destructor is skipped by longjmp.
    std::vector<uint8_t>* out = new std::vector<uint8_t>();
    if (setjmp(err.jump)) {
        logError("Image: corrupt JPEG: %s", err.message);
        jpeg_destroy_decompress(&cinfo);
        delete out;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > unsigned(kMaxDimension) ||
        cinfo.image_height > unsigned(kMaxDimension) ||
        (long long)cinfo.image_width * cinfo.image_height > kMaxPixels) {
        logError("Image: JPEG size %ux%u out of bounds", cinfo.image_width, cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        delete out;
        return false;
    }
    // Print pictures are CMYK (or YCCK, which the library turns into CMYK). Files with an Adobe marker
    // hold the ink inverted (0 = full ink), as the usual photo editor writes them; without it, as is.
    const bool ink = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool invertedInk = ink && cinfo.saw_Adobe_marker;
    // Both layouts take four bytes per pixel, so one stride serves either. JCS_EXT_RGBA comes with
    // alpha set to 255; CMYK is converted after the last row.
    cinfo.out_color_space = ink ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 4;
    out->resize(stride * cinfo.output_height);
    // jpeg_read_scanlines advances output_scanline, which picks the next row and ends the loop.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    if (ink) {
        for (size_t i = 0; i + 3 < out->size(); i += 4) {
            // Converts in place, four bytes to four. Inverted ink with p[c] = 200 and p[3] = 128
            // gives (200 * 128 + 127) / 255 = 100; plain ink stores that pixel as 55 and 127 and
            // reaches the same 100.
            uint8_t* p = out->data() + i;
            // As "amount of no ink" per channel: colour = (1 - C) * (1 - K).
            const unsigned k = invertedInk ? p[3] : 255u - p[3];
            for (int c = 0; c < 3; ++c) {
                const unsigned v = invertedInk ? p[c] : 255u - p[c];
                p[c] = uint8_t((v * k + 127) / 255);
            }
            p[3] = 255;
        }
    }
    width_ = int(cinfo.output_width);
    height_ = int(cinfo.output_height);
    jpeg_destroy_decompress(&cinfo);
    data_ = std::move(*out);
    delete out;
    format_ = ImageFormat::Jpeg;
    hasAlpha_ = false;
    premultiplied_ = false;
    return true;
}

// Rounds to the nearest value: colour 100 at alpha 128 becomes (12800 + 127) / 255 = 50.
void Image::premultiplyAlpha() {
    if (premultiplied_) return;
    for (size_t i = 0; i + 3 < data_.size(); i += 4) {
        unsigned a = data_[i + 3];
        for (int c = 0; c < 3; ++c) data_[i + c] = uint8_t((data_[i + c] * a + 127) / 255);
    }
    premultiplied_ = true;
}

// Colour 50 at alpha 128 goes back to (12750 + 64) / 128 = 100, but low alpha loses detail for
// good: 100 at alpha 1 was stored as 0 and stays 0.
void Image::unpremultiplyAlpha() {
    if (!premultiplied_) return;
    for (size_t i = 0; i + 3 < data_.size(); i += 4) {
        unsigned a = data_[i + 3];
        for (int c = 0; c < 3; ++c) {
            unsigned v = a ? (data_[i + c] * 255u + a / 2) / a : 0;
            // A colour above its alpha would overflow the byte: 200 at alpha 100 gives 510 and is
            // cut to 255.
            data_[i + c] = uint8_t(v > 255 ? 255 : v);
        }
    }
    premultiplied_ = false;
}

void Image::flipVertical() {
    const size_t stride = size_t(width_) * 4;
    std::vector<uint8_t> tmp(stride);
    // Swaps from both ends inwards; with 5 rows, 0 and 4 then 1 and 3 change places and row 2
    // stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = data_.data() + stride * size_t(y);
        uint8_t* b = data_.data() + stride * size_t(height_ - 1 - y);
        std::memcpy(tmp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, tmp.data(), stride);
    }
}

// Red is the highest byte and alpha the lowest, so opaque red is 0xFF0000FF. A transparent black
// pixel also reads as 0, like a point outside.
uint32_t Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = data_.data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool encodePng(const uint8_t* rgba, int width, int height, bool withAlpha, std::vector<uint8_t>& out) {
    if (!rgba || width <= 0 || height <= 0) return false;
    std::vector<uint8_t> rgb;
    const uint8_t* src = rgba;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(width);
    img.height = png_uint_32(height);
    img.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Packs the colours to three bytes per pixel; alpha is dropped, not blended. A 2x1 picture
    // shrinks from 8 bytes to 6.
    if (!withAlpha) {
        rgb.resize(size_t(width) * size_t(height) * 3);
        for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
            rgb[j] = rgba[i];
            rgb[j + 1] = rgba[i + 1];
            rgb[j + 2] = rgba[i + 2];
        }
        src = rgb.data();
    }
    png_alloc_size_t size = 0;
    // With a null buffer the call only reports the size needed; the second call fills the buffer
    // and sets size to the bytes written.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, src, 0, nullptr)) {
        return GD_FAIL("PNG: cannot size the output: %s", img.message);
    }
    out.resize(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, src, 0, nullptr)) {
        return GD_FAIL("PNG: cannot encode: %s", img.message);
    }
    out.resize(size);
    return true;
}

bool Image::saveToPNG(const std::string& fullPath, bool withAlpha) const {
    GD_FAIL_IF(data_.empty(), "Image: nothing to save to \"%s\"", fullPath.c_str());
    std::vector<uint8_t> png;
    bool ok;
    if (premultiplied_) {
        // This object is const and keeps its premultiplied pixels, so the conversion works on a
        // copy.
        Image copy = *this;
        copy.unpremultiplyAlpha();
        ok = encodePng(copy.data_.data(), width_, height_, withAlpha, png);
    } else {
        ok = encodePng(data_.data(), width_, height_, withAlpha, png);
    }
    if (!ok) return false;
    if (!atomicWriteFile(fullPath, png.data(), png.size())) {
        return GD_FAIL("Image: cannot write \"%s\"", fullPath.c_str());
    }
    return true;
}

}  // namespace engine
