#pragma once
// Writes skeleton atlases ("gd-atlas 1", engine/skeleton/FORMAT.md): packs loose pictures into pages
// with the sprite-sheet packer and writes the atlas text that names the pages and regions.
#include <string>
#include <vector>

#include "PictureWriter.h"
#include "engine/skeleton/SkeletonAtlas.h"

namespace tools {

struct AtlasPicture {
    std::string name;
    Canvas picture;
    bool rotate = false;  // store it turned 90 degrees clockwise
};

struct PackedAtlas {
    engine::AtlasData data;
    std::vector<Canvas> pages;  // one picture per data.pages entry
};

// Packs the pictures (tallest first) into pages `pageWidth` wide and at most `maxPageHeight` high,
// named baseName + ".png", baseName + "_2.png", ... False when a picture does not fit a page or a name
// cannot be written (empty, with spaces, or repeated).
bool packSkeletonAtlas(std::vector<AtlasPicture> pictures, const std::string& baseName, int pageWidth,
                       int maxPageHeight, PackedAtlas& out, std::string* error = nullptr);

// The atlas text of the pages and regions.
std::string writeSkeletonAtlas(const engine::AtlasData& atlas);

}  // namespace tools
