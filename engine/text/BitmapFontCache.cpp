/*
 * Keeps parsed bitmap fonts in one process-wide map, keyed by the file name exactly as given.
 * get() first drops the map if the search paths have changed, then looks the name up, and
 * otherwise has load() read, parse and check the file; only successes are stored. page() fills the
 * font's texture slots on demand, so all holders of a font share its pages.
 */
#include "engine/text/BitmapFontCache.h"

#include <map>

#include "engine/base/Fail.h"
#include "engine/platform/DataPath.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {
struct Fonts {
    uint64_t version = 0;
    std::map<std::string, std::shared_ptr<const BitmapFont>> byFile;
};
Fonts& fonts() {
    static Fonts f;
    return f;
}

std::shared_ptr<const BitmapFont> load(const std::string& fntFile) {
    std::string text = FileUtils::getInstance().getStringFromFile(fntFile);
    auto font = std::make_shared<BitmapFont>();
    font->data = std::make_shared<BitmapFontData>();
    if (text.empty() || !parseBitmapFont(text.data(), text.size(), *font->data)) {
        GD_FAIL("Label: cannot read the bitmap font \"%s\"", fntFile.c_str());
        return nullptr;
    }
    // The slash is kept: "fonts/a.fnt" gives "fonts/", to which page() appends the page name
    // directly.
    const size_t slash = fntFile.find_last_of('/');
    if (slash != std::string::npos) font->folder = fntFile.substr(0, slash + 1);
    for (const std::string& page : font->data->pages) {
        if (!page.empty() && !isSafeDataPath(page)) {
            GD_FAIL("Label: \"%s\" names the page \"%s\" outside its folder", fntFile.c_str(), page.c_str());
            return nullptr;
        }
    }
    // One null slot per page name. page() checks an id against this vector and then indexes the
    // names with it, so both must keep the same length.
    font->pages.resize(font->data->pages.size());
    return font;
}
}  // namespace

std::shared_ptr<const BitmapFont> BitmapFontCache::get(const std::string& fntFile) {
    Fonts& f = fonts();
    const uint64_t version = FileUtils::getInstance().pathsVersion();
    // Must come before the lookup. Labels holding an older font keep it alive through their own
    // share.
    if (f.version != version) {
        f.byFile.clear();
        f.version = version;
    }
    auto it = f.byFile.find(fntFile);
    if (it != f.byFile.end()) return it->second;
    auto font = load(fntFile);
    if (font) f.byFile[fntFile] = font;
    return font;
}

Texture2D* BitmapFontCache::page(const BitmapFont& font, size_t id) {
    if (id >= font.pages.size() || font.data->pages[id].empty()) return nullptr;
    if (!font.pages[id]) {
        const std::string file = font.folder + font.data->pages[id];
        Texture2D* t = TextureCache::getInstance().addImage(file);
        if (!t) return nullptr;  // not remembered: the file may still come
        font.pages[id] = t;
    }
    return font.pages[id].get();
}

void BitmapFontCache::clear() { fonts().byFile.clear(); }

}  // namespace engine
