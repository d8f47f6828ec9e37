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
    const size_t slash = fntFile.find_last_of('/');
    if (slash != std::string::npos) font->folder = fntFile.substr(0, slash + 1);
    const std::string& dir = font->folder;
    for (const std::string& page : font->data->pages) {
        if (page.empty()) {
            font->pages.emplace_back();
            continue;
        }
        if (!isSafeDataPath(page)) {
            GD_FAIL("Label: \"%s\" names the page \"%s\" outside its folder", fntFile.c_str(), page.c_str());
            return nullptr;
        }
        Texture2D* t = TextureCache::getInstance().addImage(dir + page);
        if (!t) {
            GD_FAIL("Label: page \"%s\" of \"%s\" is missing", page.c_str(), fntFile.c_str());
            return nullptr;
        }
        font->pages.emplace_back(t);
    }
    return font;
}
}  // namespace

std::shared_ptr<const BitmapFont> BitmapFontCache::get(const std::string& fntFile) {
    Fonts& f = fonts();
    const uint64_t version = FileUtils::getInstance().pathsVersion();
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

void BitmapFontCache::clear() { fonts().byFile.clear(); }

}  // namespace engine
