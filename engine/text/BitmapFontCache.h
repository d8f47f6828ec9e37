#pragma once
// Bitmap fonts (".fnt") read once per file: the parsed description with its page textures, shared by
// every label of the font while the search paths stay the same (a new set of paths may bring another
// file under the same name, and then the font is read again).
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/text/BitmapFontData.h"

namespace engine {

struct BitmapFont {
    std::shared_ptr<BitmapFontData> data;
    std::string folder;  // the font file's folder, where its page files lie ("" or ".../")
    // By page id, loaded on first use (a page drawn from a sheet frame never loads its own file).
    mutable std::vector<RefPtr<Texture2D>> pages;
};

class BitmapFontCache {
public:
    // The font of the file, read on first use. Null (logged) when the file cannot be read or is not a
    // bitmap font, or when a page lies outside the font's folder; a file that failed is looked at again
    // next time (it may still be written).
    static std::shared_ptr<const BitmapFont> get(const std::string& fntFile);
    // The picture of a page (its file, loaded once), or null when the page has no file name or its file
    // is missing.
    static Texture2D* page(const BitmapFont& font, size_t id);
    static void clear();
};

}  // namespace engine
