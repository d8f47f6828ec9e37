/*
 * Finds a font file for a name, opens it as one FreeType face at one pixel size, and turns code
 * points into 8-bit coverage bitmaps. create() drives the work: it resolves the name to a path,
 * fetches the file's bytes, opens the face on them and, for an outline, sets up a stroker that
 * getGlyph() later applies. Resolved paths and file bytes are shared by all fonts under their own
 * mutexes, and both are tied to the version of the search paths. Each font holds its own reference
 * to the bytes, because the face reads from them for as long as it lives.
 */
#include "engine/text/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H
#include FT_GLYPH_H

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
// Starts FreeType on the first call, whichever thread makes it. A failed start is not tried again:
// later calls return null too, and create() then gives no font.
FT_Library library() {
    static FT_Library lib = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        if (FT_Init_FreeType(&lib) != 0) {
            logError("FreeType: cannot start the library");
            lib = nullptr;
        }
    });
    return lib;
}

bool fileExists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Font files are read once per path and kept for every label, size and outline of the font while the
// search paths stay the same (a new set of paths may bring another file under the same name).
struct FontFiles {
    // Held for each use of version and bytes, which change together.
    std::mutex m;
    uint64_t version = 0;
    std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> bytes;
};
FontFiles& fontFiles() {
    static FontFiles& files = *new FontFiles();  // fonts may be asked for by destructors of other statics
    return files;
}

// The lock is let go while the file is read, so a slow disk does not hold up fonts that are
// already in memory. Two threads may then read the same file at once; each gets usable bytes and
// the later store replaces the earlier one.
std::shared_ptr<std::vector<uint8_t>> fontBytes(const std::string& path) {
    FontFiles& files = fontFiles();
    const uint64_t version = FileUtils::getInstance().pathsVersion();
    {
        std::lock_guard<std::mutex> l(files.m);
        // Bytes kept under older search paths are dropped before the look-up, so a hit belongs to
        // the current version.
        if (files.version != version) {
            files.bytes.clear();
            files.version = version;
        }
        auto it = files.bytes.find(path);
        if (it != files.bytes.end()) return it->second;
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (!FileUtils::getInstance().getDataFromFile(path, *bytes) && !FileUtils::readRawFile(path, *bytes))
        return nullptr;
    // An empty file or one above 64 MiB (67108864 bytes) counts as unreadable and is not kept.
    if (bytes->empty() || bytes->size() > 64u * 1024u * 1024u) return nullptr;
    std::lock_guard<std::mutex> l(files.m);
    // If the search paths moved on during the read, these bytes may belong to another file of that
    // name: the caller gets them, but they are not stored.
    if (files.version == version) files.bytes[path] = bytes;
    return bytes;
}

const char* const kSystemFontDirs[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/truetype/liberation2/",
                                       "/usr/share/fonts/truetype/liberation/"};
}  // namespace

struct FontFreeType::Impl {
    // FT_New_Memory_Face does not copy its input, so this reference must outlive face.
    std::shared_ptr<std::vector<uint8_t>> bytes;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
};

void FontFreeType::forgetFontFiles() {
    FontFiles& files = fontFiles();
    std::lock_guard<std::mutex> l(files.m);
    files.bytes.clear();
}

std::string FontFreeType::defaultFontPath() {
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"})
        if (fileExists(p)) return p;
    return "";
}

// The lock is not held during the disk look-up, so two threads may look up one name together and
// store their answers in turn.
std::string FontFreeType::resolveFontPath(const std::string& fontFile) {
    // Every label asks for its font's path whenever it lays out: the answer is kept per name while the
    // search paths stay the same, so only the first label of a font looks at the disk.
    struct Resolved {
        uint64_t version;
        std::string path;
    };
    static std::mutex m;
    static std::map<std::string, Resolved> resolved;
    const uint64_t version = FileUtils::getInstance().pathsVersion();
    {
        std::lock_guard<std::mutex> l(m);
        auto it = resolved.find(fontFile);
        if (it != resolved.end() && it->second.version == version) return it->second.path;
    }
    std::string path = lookUpFontPath(fontFile);
    // A name that finds no font at all is looked for again next time (a font may still be written).
    if (!path.empty()) {
        std::lock_guard<std::mutex> l(m);
        resolved[fontFile] = Resolved{version, path};
    }
    return path;
}

// Tries the search paths, then the system folders, then the aliases, and last the default font. An
// empty name goes straight to the default; the result is empty when that is missing as well.
std::string FontFreeType::lookUpFontPath(const std::string& fontFile) {
    auto& fu = FileUtils::getInstance();
    if (!fontFile.empty()) {
        std::string full = fu.fullPathForFilename(fontFile);
        if (!full.empty()) return full;
        // A font name rather than a file: look for a free font of that name, then map well-known names.
        std::string base = fontFile;
        size_t slash = base.find_last_of('/');
        if (slash != std::string::npos) base = base.substr(slash + 1);
        for (const char* dir : kSystemFontDirs) {
            // The bare name comes first, so both "DejaVuSans.ttf" and "DejaVuSans" find the same
            // file.
            for (const char* ext : {"", ".ttf"}) {
                std::string p = std::string(dir) + base + ext;
                if (fileExists(p)) return p;
            }
        }
        static const std::map<std::string, std::string> kAliases = {
            {"Arial", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
            {"Helvetica", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
            {"Times New Roman", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"},
            {"Courier New", "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"},
        };
        auto it = kAliases.find(base);
        if (it != kAliases.end() && fileExists(it->second)) return it->second;
    }
    return defaultFontPath();
}

std::shared_ptr<FontFreeType> FontFreeType::create(const std::string& fontFile, float pixelSize, int outlineSize) {
    FT_Library lib = library();
    if (!lib) return nullptr;
    // Written as a negated range so that a NaN size, which fails both comparisons, is refused too.
    if (!(pixelSize >= 1.f && pixelSize <= 512.f) || outlineSize < 0 || outlineSize > 64) {
        logError("FreeType: bad size %g (outline %d) for \"%s\"", double(pixelSize), outlineSize, fontFile.c_str());
        return nullptr;
    }
    std::string path = resolveFontPath(fontFile);
    if (path.empty()) {
        logError("FreeType: no font for \"%s\" and no free fallback font", fontFile.c_str());
        return nullptr;
    }
    auto bytes = fontBytes(path);
    if (!bytes) {
        logError("FreeType: cannot read \"%s\"", path.c_str());
        return nullptr;
    }
    // The constructor is private, so make_shared cannot be used. From here on an early return
    // frees whatever was opened through the destructor.
    std::shared_ptr<FontFreeType> font(new FontFreeType());
    font->impl_.reset(new Impl());
    font->impl_->bytes = bytes;
    if (FT_New_Memory_Face(lib, bytes->data(), FT_Long(bytes->size()), 0, &font->impl_->face) != 0) {
        logError("FreeType: \"%s\" is not a font", path.c_str());
        return nullptr;
    }
    FT_Face face = font->impl_->face;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // FreeType gets a whole number of pixels: 12.4 opens at 12 and 12.5 at 13, while
    // getPixelSize() still reports the size asked for.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::lround(pixelSize))) != 0) {
        logError("FreeType: \"%s\" has no size %g", path.c_str(), double(pixelSize));
        return nullptr;
    }
    if (outlineSize > 0) {
        FT_Stroker_New(lib, &font->impl_->stroker);
        // The stroker's radius is in 1/64 pixel, so an outline of 2 is passed as 128.
        FT_Stroker_Set(font->impl_->stroker, FT_Fixed(outlineSize * 64), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
    font->path_ = path;
    font->pixelSize_ = pixelSize;
    font->outlineSize_ = outlineSize;
    // Face metrics are in 1/64 pixel as well: an ascender of 1216 becomes 19 pixels.
    font->ascender_ = float(face->size->metrics.ascender) / 64.f;
    font->descender_ = float(face->size->metrics.descender) / 64.f;
    font->lineHeight_ = float(face->size->metrics.height) / 64.f;
    return font;
}

// The face is closed here, before impl_ lets go of the bytes it reads from.
FontFreeType::~FontFreeType() {
    if (!impl_) return;
    if (impl_->stroker) FT_Stroker_Done(impl_->stroker);
    if (impl_->face) FT_Done_Face(impl_->face);
}

// Index 0 is the font's missing-glyph shape, so it means the character is not there.
bool FontFreeType::hasGlyph(uint32_t codepoint) const {
    return impl_ && impl_->face && FT_Get_Char_Index(impl_->face, codepoint) != 0;
}

// A character the font lacks has index 0 and yields the missing-glyph shape with a true result;
// ask hasGlyph() to tell the two apart. On false, out holds no coverage.
bool FontFreeType::getGlyph(uint32_t codepoint, GlyphBitmap& out) {
    out = GlyphBitmap();
    FT_Face face = impl_->face;
    FT_UInt index = FT_Get_Char_Index(face, codepoint);
    // Embedded bitmaps are passed over because the stroker needs outlines to work on.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) return false;
    // Taken before stroking, so an outlined glyph advances as far as the plain one and the two
    // line up.
    out.advance = float(face->glyph->advance.x) / 64.f;
    FT_Glyph glyph = nullptr;
    // This is a copy of the face's glyph slot, owned here: each way out below has to release it.
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return false;
    // The last argument makes FreeType free the plain glyph once the stroked one replaces it.
    if (impl_->stroker && glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_Glyph_Stroke(&glyph, impl_->stroker, 1);
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bm = bg->bitmap;
    out.width = int(bm.width);
    out.height = int(bm.rows);
    out.left = bg->left;
    out.top = bg->top;
    out.coverage.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* row = bm.buffer + (bm.pitch >= 0 ? y * bm.pitch : (out.height - 1 - y) * -bm.pitch);
        // One bit per pixel, highest bit first: x = 10 is read from byte 1 with mask 0x20, and
        // becomes 255 or 0.
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < out.width; ++x)
                out.coverage[size_t(y) * size_t(out.width) + size_t(x)] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else if (out.width > 0) {
            // Rows are copied one by one since the pitch may be wider than the row. The width test
            // keeps an empty bitmap from indexing an empty vector.
            std::memcpy(&out.coverage[size_t(y) * size_t(out.width)], row, size_t(out.width));
        }
    }
    FT_Done_Glyph(glyph);
    return true;
}

float FontFreeType::getKerning(uint32_t left, uint32_t right) const {
    FT_Face face = impl_->face;
    // Fonts without a kerning table that FreeType can use give 0 for each pair.
    if (!FT_HAS_KERNING(face)) return 0;
    FT_Vector k;
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &k) != 0)
        return 0;
    return float(k.x) / 64.f;
}

}  // namespace engine
