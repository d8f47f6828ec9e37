#include "engine/image/Image.h"

#include <png.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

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
    GD_FAIL_IF(!initWithImageData(bytes.data(), bytes.size()), "Image: cannot decode \"%s\"", path.c_str());
    return true;
}

bool Image::initWithImageData(const uint8_t* data, size_t size) {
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

bool Image::decodePng(const uint8_t* data, size_t size) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    GD_FAIL_IF(!png_image_begin_read_from_memory(&img, data, size), "Image: bad PNG header: %s", img.message);
    if (img.width == 0 || img.height == 0 || img.width > unsigned(kMaxDimension) ||
        img.height > unsigned(kMaxDimension) || (long long)img.width * img.height > kMaxPixels) {
        logError("Image: PNG size %ux%u out of bounds", img.width, img.height);
        png_image_free(&img);
        return false;
    }
    bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) {
        logError("Image: corrupt PNG: %s", img.message);
        png_image_free(&img);
        return false;
    }
    width_ = int(img.width);
    height_ = int(img.height);
    data_ = std::move(out);
    format_ = ImageFormat::Png;
    hasAlpha_ = alpha;
    premultiplied_ = false;
    return true;
}

namespace {
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};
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
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const size_t stride = size_t(cinfo.output_width) * 4;
    out->resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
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

void Image::premultiplyAlpha() {
    if (premultiplied_) return;
    for (size_t i = 0; i + 3 < data_.size(); i += 4) {
        unsigned a = data_[i + 3];
        for (int c = 0; c < 3; ++c) data_[i + c] = uint8_t((data_[i + c] * a + 127) / 255);
    }
    premultiplied_ = true;
}

void Image::unpremultiplyAlpha() {
    if (!premultiplied_) return;
    for (size_t i = 0; i + 3 < data_.size(); i += 4) {
        unsigned a = data_[i + 3];
        for (int c = 0; c < 3; ++c) {
            unsigned v = a ? (data_[i + c] * 255u + a / 2) / a : 0;
            data_[i + c] = uint8_t(v > 255 ? 255 : v);
        }
    }
    premultiplied_ = false;
}

void Image::flipVertical() {
    const size_t stride = size_t(width_) * 4;
    std::vector<uint8_t> tmp(stride);
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = data_.data() + stride * size_t(y);
        uint8_t* b = data_.data() + stride * size_t(height_ - 1 - y);
        std::memcpy(tmp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, tmp.data(), stride);
    }
}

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
