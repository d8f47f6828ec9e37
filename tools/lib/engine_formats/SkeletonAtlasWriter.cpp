/*
 * Packs loose pictures into atlas pages and writes the text that describes them. Input is checked
 * as a whole before packing starts: page sizes, names and the size of each picture. Then pages are
 * filled greedily with the sprite-sheet packer, and its frames are turned into regions that carry
 * their page's index. The text writer works from that data alone and needs no pixels.
 */
#include "SkeletonAtlasWriter.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "SpriteSheetWriter.h"
#include "engine/base/Fail.h"

namespace tools {
namespace {

// Spaces separate the fields of an atlas line and a newline ends it, so a name may hold neither,
// nor any control character. The bytes are compared unsigned, which lets UTF-8 letters pass.
bool writableName(const std::string& n) {
    if (n.empty() || n.size() > engine::kMaxAtlasNameLength || n[0] == '#') return false;
    for (unsigned char c : n)
        if (c <= ' ') return false;
    return true;
}

// Six significant digits without trailing zeros: 48 becomes "48" and 0.5 becomes "0.5".
std::string fmt(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(v));
    return b;
}

}  // namespace

bool packSkeletonAtlas(std::vector<AtlasPicture> pictures, const std::string& baseName, int pageWidth,
                       int maxPageHeight, PackedAtlas& out, std::string* error) {
    out = PackedAtlas();
    if (pageWidth < 1 || pageWidth > engine::kMaxAtlasPageSide || maxPageHeight < 1 ||
        maxPageHeight > engine::kMaxAtlasPageSide)
        return GD_FAIL_KEEP("atlas packer", error, "page size out of range");
    std::set<std::string> names;
    for (const AtlasPicture& p : pictures) {
        if (!writableName(p.name))
            return GD_FAIL_KEEP("atlas packer", error, "picture name \"%s\" cannot go into an atlas",
                                p.name.c_str());
        if (!names.insert(p.name).second)
            return GD_FAIL_KEEP("atlas packer", error, "picture \"%s\" given twice", p.name.c_str());
        // The size as it will lie on the page: a 30x80 picture that is turned takes 80x30.
        const int w = p.rotate ? p.picture.height : p.picture.width, h = p.rotate ? p.picture.width : p.picture.height;
        if (w > pageWidth || h > maxPageHeight)
            return GD_FAIL_KEEP("atlas packer", error, "picture \"%s\" is larger than a page",
                                p.name.c_str());
    }
    // Sorting by height on the page puts similar heights side by side. Equal heights keep the
    // order they were given in, so the same input gives the same pages.
    std::stable_sort(pictures.begin(), pictures.end(), [](const AtlasPicture& a, const AtlasPicture& b) {
        const int ha = a.rotate ? a.picture.width : a.picture.height, hb = b.rotate ? b.picture.width : b.picture.height;
        return ha > hb;
    });
    // Fill a page with as many pictures as fit, then start the next.
    size_t next = 0;
    while (next < pictures.size()) {
        std::vector<SheetPicture> group;
        engine::SpriteSheetData sheet;
        Canvas page(1, 1);
        size_t taken = 0;
        // Each round packs the whole group again with one picture more and keeps the last result
        // that was low enough. The first picture that makes the page too high ends it and opens
        // the next; smaller ones after it are not tried here.
        for (size_t i = next; i < pictures.size(); ++i) {
            group.push_back({pictures[i].name, pictures[i].picture, pictures[i].rotate});
            engine::SpriteSheetData trial;
            Canvas c = packSpriteSheet(group, pageWidth, "", trial);
            if (c.height > maxPageHeight) {
                group.pop_back();
                break;
            }
            page = std::move(c);
            sheet = std::move(trial);
            taken = group.size();
        }
        const int pageIndex = int(out.data.pages.size());
        engine::AtlasPage pg;
        // For the base name "hero" the pages are hero.png, hero_2.png, hero_3.png.
        pg.file = baseName + (pageIndex == 0 ? "" : "_" + std::to_string(pageIndex + 1)) + ".png";
        pg.width = page.width;
        pg.height = page.height;
        out.data.pages.push_back(pg);
        for (const engine::SheetFrame& f : sheet.frames) {
            engine::AtlasRegion r;
            r.name = f.name;
            r.page = pageIndex;
            r.x = int(f.x);
            r.y = int(f.y);
            r.rotated = f.rotated;
            // A region keeps the size of the upright picture, so the sides of a turned frame are
            // swapped back: 80x30 on the page is written as 30x80.
            r.width = int(f.rotated ? f.height : f.width);
            r.height = int(f.rotated ? f.width : f.height);
            r.originalWidth = f.sourceWidth;
            r.originalHeight = f.sourceHeight;
            out.data.regions.push_back(r);
        }
        out.pages.push_back(std::move(page));
        next += taken;
    }
    return true;
}

std::string writeSkeletonAtlas(const engine::AtlasData& atlas) {
    std::string s = "gd-atlas 1\n";
    for (size_t p = 0; p < atlas.pages.size(); ++p) {
        const engine::AtlasPage& pg = atlas.pages[p];
        s += "page " + pg.file + " " + std::to_string(pg.width) + " " + std::to_string(pg.height) + " " +
             (pg.linear ? "linear" : "nearest") + "\n";
        for (const engine::AtlasRegion& r : atlas.regions) {
            // Regions must follow the line of their page, so the whole list is scanned once per
            // page. A region whose index matches no page is not written.
            if (r.page != int(p)) continue;
            // A turned 30x80 picture "arm" at (2, 4) with no offset gives "region arm 2 4 30 80 90
            // 0 0 30 80".
            s += "region " + r.name + " " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
                 std::to_string(r.width) + " " + std::to_string(r.height) + " " + (r.rotated ? "90" : "0") + " " +
                 fmt(r.offsetX) + " " + fmt(r.offsetY) + " " + fmt(r.originalWidth) + " " + fmt(r.originalHeight) +
                 "\n";
        }
    }
    return s;
}

}  // namespace tools
