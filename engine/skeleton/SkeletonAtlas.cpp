/*
 * Reads a line-based atlas text into pages and named regions, then pairs the pages with textures.
 * parseSkeletonAtlas works on memory alone and stops at the first bad line; readAtlasFile feeds it
 * from disk and works out the folder that page paths are joined to. createFromFile loads one
 * texture per page in page order, so a region's page number also indexes the textures, and hands
 * both to createWithData, which builds the name lookup. Lines depend on order: the header comes
 * first, and a region belongs to the latest page line before it.
 */
#include "engine/skeleton/SkeletonAtlas.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/base/ParseInt.h"
#include "engine/platform/DataPath.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

// Splits a line at spaces and tabs.
std::vector<std::string> tokens(const char* b, const char* e) {
    // There is no quoting, so a name or path cannot contain a space. Treating the carriage return
    // as a separator lets files with Windows line ends parse alike.
    std::vector<std::string> out;
    while (b < e) {
        while (b < e && (*b == ' ' || *b == '\t' || *b == '\r')) ++b;
        const char* s = b;
        while (b < e && *b != ' ' && *b != '\t' && *b != '\r') ++b;
        if (b > s) out.emplace_back(s, size_t(b - s));
        // Stopping at 17 fields bounds the work and still fails the exact field counts checked by
        // the parser.
        if (out.size() > 16) break;  // no line has that many fields
    }
    return out;
}

bool toFloat(const std::string& s, float lo, float hi, float& out) {
    if (s.empty() || s.size() > 32) return false;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    // The whole token must be used up, so "1.5x" fails. The finite test is needed beside the
    // range, since NaN compares false with both bounds. On failure out keeps its value.
    if (*end != '\0' || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

bool parseSkeletonAtlas(const char* text, size_t size, AtlasData& out, std::string* error) {
    // Clears what an earlier parse left. Regions and pages are added as lines are read, so use the
    // result only after a true return.
    out = AtlasData();
    std::unordered_map<std::string, size_t> names;
    const char* p = text;
    const char* end = text + size;
    size_t lineNo = 0;
    bool header = false;
    while (p < end) {
        // The search is bounded by end, so the text needs no terminating zero and the last line
        // needs no newline.
        const char* nl = p;
        while (nl < end && *nl != '\n') ++nl;
        ++lineNo;
        if (nl - p > 4096) return GD_FAIL_KEEP("skeleton atlas", error, "line %zu: line too long", lineNo);
        std::vector<std::string> t = tokens(p, nl);
        p = nl < end ? nl + 1 : end;
        // Blank lines and comments may even precede the header. They are still counted, so
        // reported line numbers match the file.
        if (t.empty() || t[0][0] == '#') continue;
        for (const auto& tok : t)
            for (unsigned char c : tok)
                if (c < 0x20)
                    return GD_FAIL_KEEP("skeleton atlas", error, "line %zu: control character", lineNo);
        if (!header) {
            if (t.size() != 2 || t[0] != "gd-atlas" || t[1] != "1")
                return GD_FAIL_KEEP("skeleton atlas", error, "line %zu: not a gd-atlas 1 file", lineNo);
            header = true;
            continue;
        }
        if (t[0] == "page") {
            if (t.size() != 5)
                return GD_FAIL_KEEP("skeleton atlas", error,
                                    "line %zu: page wants: page FILE WIDTH HEIGHT linear|nearest", lineNo);
            if (out.pages.size() >= kMaxAtlasPages)
                return GD_FAIL_KEEP("skeleton atlas", error, "line %zu: too many pages", lineNo);
            AtlasPage pg;
            pg.file = t[1];
            // Checked here because the path is later appended to the atlas folder and opened as it
            // stands.
            if (pg.file.size() > kMaxAtlasNameLength || !isSafeDataPath(pg.file, DataPathRule::StrictRelative))
                return GD_FAIL_KEEP("skeleton atlas", error,
                                    "line %zu: page path \"%s\" must stay inside the atlas folder", lineNo,
                                    pg.file.c_str());
            if (!parseInt(t[2], pg.width, 1, kMaxAtlasPageSide) ||
                !parseInt(t[3], pg.height, 1, kMaxAtlasPageSide))
                return GD_FAIL_KEEP("skeleton atlas", error, "line %zu: page size out of range", lineNo);
            if (t[4] == "linear") pg.linear = true;
            else if (t[4] == "nearest") pg.linear = false;
            else
                return GD_FAIL_KEEP("skeleton atlas", error,
                                    "line %zu: page filter must be linear or nearest", lineNo);
            out.pages.push_back(pg);
        } else if (t[0] == "region") {
            if (out.pages.empty())
                return GD_FAIL_KEEP("skeleton atlas", error, "line %zu: region before any page", lineNo);
            if (t.size() != 11)
                return GD_FAIL_KEEP("skeleton atlas", error,
                                    "line %zu: region wants: region NAME X Y WIDTH HEIGHT 0|90 OFFSETX "
                                    "OFFSETY ORIGWIDTH ORIGHEIGHT",
                                    lineNo);
            if (out.regions.size() >= kMaxAtlasRegions)
                return GD_FAIL_KEEP("skeleton atlas", error, "line %zu: too many regions", lineNo);
            AtlasRegion r;
            r.name = t[1];
            if (r.name.size() > kMaxAtlasNameLength)
                return GD_FAIL_KEEP("skeleton atlas", error, "line %zu: region name too long", lineNo);
            r.page = int(out.pages.size() - 1);
            const AtlasPage& pg = out.pages.back();
            int rot = 0;
            // Each value is first limited by the page's own size, at most 8192, so the sums in the
            // next check cannot overflow.
            if (!parseInt(t[2], r.x, 0, pg.width) || !parseInt(t[3], r.y, 0, pg.height) ||
                !parseInt(t[4], r.width, 0, pg.width) || !parseInt(t[5], r.height, 0, pg.height) ||
                !parseInt(t[6], rot, 0, 90) || (rot != 0 && rot != 90))
                return GD_FAIL_KEEP("skeleton atlas", error,
                                    "line %zu: region \"%s\": bad rectangle or rotation", lineNo,
                                    r.name.c_str());
            // Both values can fit alone and still overshoot together: on a page 512 wide, x = 500
            // with width 20 ends at 520 and is refused.
            if (r.x + r.width > pg.width || r.y + r.height > pg.height)
                return GD_FAIL_KEEP("skeleton atlas", error, "line %zu: region \"%s\" lies outside its page",
                                    lineNo, r.name.c_str());
            r.rotated = rot == 90;
            // The limit comes to 32768. Offsets may be negative down to that, original sizes may
            // not.
            const float big = float(kMaxAtlasPageSide) * 4;
            if (!toFloat(t[7], -big, big, r.offsetX) || !toFloat(t[8], -big, big, r.offsetY) ||
                !toFloat(t[9], 0, big, r.originalWidth) || !toFloat(t[10], 0, big, r.originalHeight))
                return GD_FAIL_KEEP("skeleton atlas", error,
                                    "line %zu: region \"%s\": bad offset or original size", lineNo,
                                    r.name.c_str());
            // The stored index is the one the region gets when it is pushed below; emplace refuses
            // a name already present.
            if (!names.emplace(r.name, out.regions.size()).second)
                return GD_FAIL_KEEP("skeleton atlas", error, "line %zu: region \"%s\" named twice", lineNo,
                                    r.name.c_str());
            // Fractions of the size the atlas states, which is at least 1, so there is no division
            // by zero. On a page 512 wide, x = 128 and width = 64 give u = 0.25 and u2 = 0.375. A
            // rotated region keeps its stored rectangle here.
            r.u = float(r.x) / float(pg.width);
            r.v = float(r.y) / float(pg.height);
            r.u2 = float(r.x + r.width) / float(pg.width);
            r.v2 = float(r.y + r.height) / float(pg.height);
            out.regions.push_back(std::move(r));
        } else {
            return GD_FAIL_KEEP("skeleton atlas", error, "line %zu: unknown line \"%s\"", lineNo,
                                t[0].c_str());
        }
    }
    // Reached without a header when the text held only blank lines and comments. A header with no
    // pages after it is accepted.
    if (!header) return GD_FAIL_KEEP("skeleton atlas", error, "line %zu: empty atlas", lineNo);
    return true;
}

std::shared_ptr<SkeletonAtlas> SkeletonAtlas::createWithData(AtlasData data, std::vector<RefPtr<Texture2D>> textures) {
    auto a = std::make_shared<SkeletonAtlas>();
    a->data_ = std::move(data);
    a->textures_ = std::move(textures);
    // Makes the list match the pages: missing textures become empty pointers and surplus ones are
    // dropped.
    a->textures_.resize(a->data_.pages.size());
    // Data built by a caller may repeat a name; emplace then keeps the first region. Indices are
    // stored, not pointers into the vector.
    for (size_t i = 0; i < a->data_.regions.size(); ++i) a->byName_.emplace(a->data_.regions[i].name, i);
    return a;
}

namespace {
// Reads and parses an atlas file; `dir` is its folder (with the slash). False, logged, when it cannot.
bool readAtlasFile(const std::string& atlasPath, AtlasData& data, std::string& dir) {
    Bytes bytes;
    if (!FileUtils::getInstance().getDataFromFile(atlasPath, bytes)) {
        logError("skeleton atlas %s cannot be read", atlasPath.c_str());
        return false;
    }
    std::string why;
    if (!parseSkeletonAtlas(reinterpret_cast<const char*>(bytes.data()), bytes.size(), data, &why)) {
        logError("skeleton atlas %s: %s", atlasPath.c_str(), why.c_str());
        return false;
    }
    // The slash is kept, so "a/b/hero.atlas" gives "a/b/" and a page name can be appended
    // directly. Without a slash the folder is empty and page paths are used unchanged.
    const size_t slash = atlasPath.find_last_of('/');
    dir = slash == std::string::npos ? std::string() : atlasPath.substr(0, slash + 1);
    return true;
}
}  // namespace

std::vector<std::string> SkeletonAtlas::pagePaths(const std::string& atlasPath) {
    AtlasData data;
    std::string dir;
    std::vector<std::string> out;
    if (!readAtlasFile(atlasPath, data, dir)) return out;
    // Joined just as createFromFile does, so pictures loaded ahead are asked for under the same
    // path.
    for (const AtlasPage& pg : data.pages) out.push_back(dir + pg.file);
    return out;
}

std::shared_ptr<SkeletonAtlas> SkeletonAtlas::createFromFile(const std::string& atlasPath) {
    AtlasData data;
    std::string dir;
    if (!readAtlasFile(atlasPath, data, dir)) return nullptr;
    std::vector<RefPtr<Texture2D>> textures;
    for (const AtlasPage& pg : data.pages) {
        Texture2D* t = TextureCache::getInstance().addImage(dir + pg.file);
        if (!t) {
            logError("skeleton atlas %s: page %s cannot be loaded", atlasPath.c_str(), pg.file.c_str());
            return nullptr;
        }
        // A size mismatch only warns: texture coordinates are fractions, so regions still cover
        // the same share of the picture.
        if (int(t->getContentWidth()) != pg.width || int(t->getContentHeight()) != pg.height)
            logWarning("skeleton atlas %s: page %s is %dx%d, the atlas says %dx%d", atlasPath.c_str(), pg.file.c_str(),
                       int(t->getContentWidth()), int(t->getContentHeight()), pg.width, pg.height);
        // The filter is set on the texture object the cache returned, so anything else using that
        // object gets it too.
        if (pg.linear) t->setAntiAliasTexParameters();
        else t->setAliasTexParameters();
        textures.emplace_back(t);
    }
    return createWithData(std::move(data), std::move(textures));
}

const AtlasRegion* SkeletonAtlas::findRegion(const std::string& name) const {
    auto it = byName_.find(name);
    // The pointer leads into the atlas's own region list, so it must not outlive the atlas.
    return it == byName_.end() ? nullptr : &data_.regions[it->second];
}

Texture2D* SkeletonAtlas::getPageTexture(int page) const {
    // The sign is tested before the cast, because a negative page would turn into a huge index.
    // Null means either a page out of range or one without a texture.
    return page >= 0 && size_t(page) < textures_.size() ? textures_[size_t(page)].get() : nullptr;
}

}  // namespace engine
