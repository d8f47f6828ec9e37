#pragma once
// Writes sprite sheets: the ".plist" frame description (formats 0 to 3) and a packer that lays pictures
// out into one texture canvas.
#include <string>
#include <vector>

#include "PictureWriter.h"
#include "engine/nodes/SpriteSheet.h"

namespace tools {

// The property-list text of a sheet (frames in the order given).
std::string writeSpriteSheetPlist(const engine::SpriteSheetData& sheet);

struct SheetPicture {
    std::string name;
    Canvas picture;
    bool rotate = false;  // store it turned 90 degrees clockwise
};

// Packs the pictures left to right in rows into a canvas of the given width; fills `sheet` (format 2)
// and returns the texture canvas.
Canvas packSpriteSheet(const std::vector<SheetPicture>& pictures, int textureWidth, const std::string& textureFile,
                       engine::SpriteSheetData& sheet);

}  // namespace tools
