/*
 * Builds sprite frames, which describe a region of a texture, and keeps them in a cache by name.
 * Loading a sheet parses it, works out its texture path, loads the texture and stores a frame
 * under every name and alias whose region fits. sheetFrames_ records which names belong to which
 * sheet, so that a sheet can be removed without taking names that a later sheet or a manual add
 * has taken over.
 */
#include "engine/nodes/SpriteFrame.h"

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/nodes/SpriteSheet.h"
#include "engine/platform/DataPath.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {
bool fits(Texture2D* t, const Rect& r, bool rotated) {
    // A rotated frame keeps its upright size, so width and height trade places in the texture: a
    // 30x10 picture occupies 10x30. The half pixel added below tolerates rounding in sizes.
    float w = rotated ? r.size.height : r.size.width, h = rotated ? r.size.width : r.size.height;
    return r.origin.x >= 0 && r.origin.y >= 0 && w >= 0 && h >= 0 && r.origin.x + w <= t->getContentWidth() + 0.5f &&
           r.origin.y + h <= t->getContentHeight() + 0.5f;
}

}  // namespace

SpriteFrame* SpriteFrame::create(const std::string& textureFile, const Rect& rect) {
    return createWithTexture(TextureCache::getInstance().addImage(textureFile), rect);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    // Covers a failed image load in create, which passes its result straight on.
    if (!texture) return nullptr;
    if (!fits(texture, rect, rotated)) {
        logError("SpriteFrame: rectangle (%g,%g %gx%g) lies outside the %dx%d texture", double(rect.origin.x),
                 double(rect.origin.y), double(rect.size.width), double(rect.size.height), texture->getPixelsWide(),
                 texture->getPixelsHigh());
        return nullptr;
    }
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    f->originalSize_ = originalSize;
    // The caller gets an autoreleased frame and must retain it to keep it beyond the current pool.
    return autoreleased(f);
}

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addSpriteFramesWithFile(plist, std::string());
}

namespace {
// Reads a sheet and the path of its texture (the one given, else the one the sheet names next to it,
// else the sheet's name with ".png"); false (logged) when the sheet cannot be read or names a texture
// outside its folder.
bool readSheet(const std::string& plist, const std::string& textureFile, SpriteSheetData& sheet, std::string& tex) {
    std::string text = FileUtils::getInstance().getStringFromFile(plist);
    // An empty file is treated like an unreadable one.
    GD_FAIL_IF(text.empty(), "SpriteFrameCache: cannot read \"%s\"", plist.c_str());
    if (!parseSpriteSheet(text.data(), text.size(), sheet)) {
        return GD_FAIL("SpriteFrameCache: \"%s\" is not a sprite sheet", plist.c_str());
    }
    tex = textureFile;
    if (tex.empty()) {
        std::string dir;
        size_t slash = plist.find_last_of('/');
        // The slash is kept so the name can be appended directly: "ui/a.plist" gives "ui/".
        // Without a slash dir stays empty.
        if (slash != std::string::npos) dir = plist.substr(0, slash + 1);
        if (!sheet.textureFileName.empty()) {
            // The name comes from the sheet's data, so it is checked before being joined to the
            // folder.
            if (!isSafeDataPath(sheet.textureFileName)) {
                return GD_FAIL("SpriteFrameCache: \"%s\" names the texture \"%s\" outside its folder",
                               plist.c_str(), sheet.textureFileName.c_str());
            }
            tex = dir + sheet.textureFileName;
        } else {
            size_t dot = plist.find_last_of('.');
            // Replaces the extension, so "ui/a.plist" gives "ui/a.png"; a name without a dot just
            // gets ".png" added.
            tex = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
        }
    }
    return true;
}
}  // namespace

bool SpriteFrameCache::preloadSheetTexture(const std::string& plist) {
    SpriteSheetData sheet;
    std::string tex;
    if (!readSheet(plist, std::string(), sheet, tex)) return false;
    // Starts the texture load and discards the parsed sheet. No frames are registered, so
    // addSpriteFramesWithFile is still needed afterwards.
    TextureCache::getInstance().addImageAsync(tex);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    SpriteSheetData sheet;
    std::string tex;
    if (!readSheet(plist, textureFile, sheet, tex)) return false;
    Texture2D* texture = TextureCache::getInstance().addImage(tex);
    GD_FAIL_IF(!texture, "SpriteFrameCache: no texture \"%s\" for \"%s\"", tex.c_str(), plist.c_str());
    // Reached once sheet and texture are both available, so a failed load leaves no entry behind.
    // Loading the same sheet again adds to its existing set.
    auto& names = sheetFrames_[plist];
    // A name this sheet defines again is this sheet's from now on: removing the older sheet keeps it.
    auto claim = [&](const std::string& name) {
        // If a.plist and then b.plist define "hero", the name moves to b's set, and removing
        // a.plist leaves b's frame in place.
        for (auto& [other, otherNames] : sheetFrames_)
            if (other != plist) otherNames.erase(name);
        names.insert(name);
    };
    for (const SheetFrame& f : sheet.frames) {
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(f.x, f.y, f.width, f.height), f.rotated,
                                                            Vec2(f.offsetX, f.offsetY),
                                                            Size(f.sourceWidth, f.sourceHeight));
        if (!frame) {
            logError("SpriteFrameCache: frame \"%s\" of \"%s\" skipped", f.name.c_str(), plist.c_str());
            // One bad rectangle costs that frame and its aliases; the rest of the sheet loads and
            // the call still succeeds.
            continue;
        }
        frames_[f.name] = frame;
        claim(f.name);
        for (auto& a : f.aliases) {
            // Aliases share the same frame object, not a copy.
            frames_[a] = frame;
            claim(a);
        }
    }
    loadedSheets_.insert(plist);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) return false;
    std::string key = TextureCache::getInstance().getKeyForTexture(texture);
    if (key.empty()) {
        // The overload called below finds textures by key, so one unknown to the texture cache is
        // first registered under a key made from the sheet's path.
        key = "sheet-texture:" + plist;
        TextureCache::getInstance().addTexture(texture, key);
    }
    return addSpriteFramesWithFile(plist, key);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frames_[name] = frame;
    // A frame added by hand belongs to no sheet, so removing a sheet that once defined the name
    // leaves it alone.
    for (auto& [sheet, names] : sheetFrames_) names.erase(name);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    // The pointer is borrowed from the cache, and a missing name gives null without logging.
    return it == frames_.end() ? nullptr : it->second.get();
}

// The name may remain in its sheet's set, which is harmless because erasing a missing name later
// does nothing.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = sheetFrames_.find(plist);
    if (it != sheetFrames_.end()) {
        // The names are used up before their set is erased, since that invalidates the iterator.
        for (auto& n : it->second) frames_.erase(n);
        sheetFrames_.erase(it);
    }
    loadedSheets_.erase(plist);
}

void SpriteFrameCache::removeSpriteFrames() {
    // All three containers are emptied together, so no sheet keeps a claim on a name that is gone.
    frames_.clear();
    sheetFrames_.clear();
    loadedSheets_.clear();
}

}  // namespace engine
