#pragma once
// Sprite frames: a rectangle of a texture (in pixels, y down from the texture's top), stored upright or
// turned 90 degrees clockwise, with the offset of the trimmed picture from the original's centre and the
// original size. The cache holds frames by name, loaded from property-list sheets.
#include <map>
#include <set>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // Autoreleased; null when the texture is missing or the rectangle lies outside it.
    static SpriteFrame* create(const std::string& textureFile, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);

    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* t) { texture_ = t; }
    // The picture's own (upright) size is rect.size, also for rotated frames.
    const Rect& getRect() const { return rect_; }
    void setRect(const Rect& r) { rect_ = r; }
    bool isRotated() const { return rotated_; }
    void setRotated(bool r) { rotated_ = r; }
    const Vec2& getOffset() const { return offset_; }
    void setOffset(const Vec2& o) { offset_ = o; }
    const Size& getOriginalSize() const { return originalSize_; }
    void setOriginalSize(const Size& s) { originalSize_ = s; }

private:
    SpriteFrame() = default;
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Loads the frames of a sheet; the texture is the one the sheet names (next to the sheet file),
    // else the sheet's name with ".png". False (logged) when the sheet or its texture cannot be read.
    // A frame that lies outside the texture (the one loaded, or the size the sheet's metadata gives) is
    // skipped with a logged error naming it; the sheet's other frames load.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Starts decoding the texture of a sheet on the image loader's thread (TextureCache::addImageAsync),
    // so that loading the sheet later finds its picture made (or, when it is still on its way, waits for
    // it rather than decoding it again). False (logged) when the sheet cannot be read.
    bool preloadSheetTexture(const std::string& plist);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const { return loadedSheets_.count(plist) != 0; }
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames a sheet added.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    size_t size() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::map<std::string, std::set<std::string>> sheetFrames_;
    std::set<std::string> loadedSheets_;
};

}  // namespace engine
