#pragma once
// The frames of a sprite sheet described by a property list (".plist"): for every frame its rectangle in
// the texture (pixels), whether it is stored turned 90 degrees clockwise, the offset of its trimmed
// rectangle from the centre of the original picture, and the original (source) size.
// Formats 0 to 3 of the usual sheet writers are read. A frame with impossible values (not numbers,
// negative sizes) refuses the sheet; a frame that lies outside the texture size the metadata gives is
// skipped with a logged error, and the sheet keeps its other frames.
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

struct SheetFrame {
    std::string name;
    float x = 0, y = 0, width = 0, height = 0;  // in the texture, pixels, as stored (before un-rotating)
    bool rotated = false;
    float offsetX = 0, offsetY = 0;         // centre of the trimmed picture minus centre of the original
    float sourceWidth = 0, sourceHeight = 0;  // the untrimmed size
    std::vector<std::string> aliases;
};

struct SpriteSheetData {
    int format = 0;
    std::string textureFileName;  // from metadata (realTextureFileName, else textureFileName); may be empty
    float textureWidth = 0, textureHeight = 0;  // from metadata "size"; 0 when absent
    std::vector<SheetFrame> frames;
};

// Largest number of frames one sheet may hold.
constexpr size_t kMaxSheetFrames = 65536;

bool parseSpriteSheet(const char* data, size_t size, SpriteSheetData& out);

}  // namespace engine
