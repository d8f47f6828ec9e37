#pragma once
// The texture atlas of a skeleton: the pages (pictures) and the named regions cut from them. The text
// format ("gd-atlas 1", see engine/skeleton/FORMAT.md) is read by parseSkeletonAtlas, which checks every
// count, size and rectangle; SkeletonAtlas adds the page textures, loaded relative to the atlas file's
// folder (a page path may not leave that folder).
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Bounds the reader keeps to.
constexpr size_t kMaxAtlasPages = 256;
constexpr size_t kMaxAtlasRegions = 65536;
constexpr int kMaxAtlasPageSide = 8192;
constexpr size_t kMaxAtlasNameLength = 256;

struct AtlasPage {
    std::string file;  // relative to the atlas file's folder
    int width = 0, height = 0;
    bool linear = true;  // linear or nearest filtering
};

struct AtlasRegion {
    std::string name;
    int page = 0;                    // index into the atlas pages
    int x = 0, y = 0;                // top-left in the page, pixels, y down
    int width = 0, height = 0;       // as stored in the page (a turned region is stored height x width)
    bool rotated = false;            // stored turned 90 degrees clockwise
    float offsetX = 0, offsetY = 0;  // of the stored (trimmed) picture in the original, from its bottom-left
    float originalWidth = 0, originalHeight = 0;
    // Texture coordinates of the stored rectangle (0..1, v down): (u, v) top-left, (u2, v2) bottom-right.
    float u = 0, v = 0, u2 = 0, v2 = 0;
    // The trimmed picture's size as it was before it was turned.
    int pictureWidth() const { return rotated ? height : width; }
    int pictureHeight() const { return rotated ? width : height; }
};

struct AtlasData {
    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;
};

// Parses the atlas text. False (with a reason in *error, when given) on anything out of bounds: an
// unknown line, a region before any page, a rectangle outside its page, a repeated region name, too
// many pages or regions, a page path that is absolute or climbs out of the folder.
bool parseSkeletonAtlas(const char* text, size_t size, AtlasData& out, std::string* error = nullptr);

class SkeletonAtlas {
public:
    // Reads the atlas file and loads its page textures (through the texture cache). Null, logged, when
    // the file cannot be read or parsed or a page picture cannot be loaded.
    static std::shared_ptr<SkeletonAtlas> createFromFile(const std::string& atlasPath);
    // The paths of the pictures an atlas file names (its pages, next to it); empty (logged) when the
    // atlas cannot be read. For loading the pictures ahead of the atlas.
    static std::vector<std::string> pagePaths(const std::string& atlasPath);
    // From parsed data and textures given by the caller (one per page, null allowed: nothing is drawn
    // for that page). Regions keep their order.
    static std::shared_ptr<SkeletonAtlas> createWithData(AtlasData data, std::vector<RefPtr<Texture2D>> textures);

    const std::vector<AtlasPage>& getPages() const { return data_.pages; }
    const std::vector<AtlasRegion>& getRegions() const { return data_.regions; }
    const AtlasRegion* findRegion(const std::string& name) const;
    Texture2D* getPageTexture(int page) const;

private:
    AtlasData data_;
    std::vector<RefPtr<Texture2D>> textures_;
    std::unordered_map<std::string, size_t> byName_;
};

}  // namespace engine
