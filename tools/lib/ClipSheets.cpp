/*
 * Packs clip pictures onto shared sheets: two fixed tables give the cells, and the functions turn
 * such tables into a sheet size, a frame list and moved clips. packClipImages rewrites a parsed
 * ActorFile in place, first the image list with a map from old to new indices, then the clips
 * through that map. compilePackedClipSource runs parse, pack, check and write in that order, so
 * the check sees the clips as they will be written.
 */
#include "ClipSheets.h"

#include <algorithm>

#include "ClipSource.h"
#include "DemoWidgetPictures.h"
#include "SpriteSheetWriter.h"

namespace tools {

const std::vector<SheetCell>& demoClipSheetCells() {
    // 512x512: the buttons, the reward icons, the level buttons, the booster icons and the countdown
    // digits (every one with a clear border, so no neighbour shows at a cell's edge).
    static const std::vector<SheetCell> cells = {
        {"clip_buttons.png", "clip_ui.png", 0, 0, 256, 256},
        {"clip_items.png", "clip_ui.png", 256, 0, 256, 128},
        {"clip_level.png", "clip_ui.png", 256, 128, 256, 128},
        {"clip_boosters.png", "clip_ui.png", 0, 256, 256, 192},
        {"clip_digits.png", "clip_ui.png", 0, 448, 320, 48},
    };
    return cells;
}

const std::vector<SheetFrameCell>& demoSheetFrameCells() {
    // In the free corner right of the boosters, a clear pixel from the cells around it: the digit page
    // (its glyphs keep clear pixels within it), the panel and the bar track (both filled to their edges).
    static const std::vector<SheetFrameCell> frames = {
        {{"demo/digits.png", "clip_ui.png", 256, 256, kDemoDigitPageWidth, kDemoDigitPageHeight}, false},
        {{"demo/panel.png", "clip_ui.png", 258, 386, 48, 48}, true},
        {{"demo/ui_track.png", "clip_ui.png", 309, 386, 160, 20}, true},
    };
    return frames;
}

std::string sheetFrameList(const std::vector<SheetFrameCell>& frames, const std::string& sheet, int width, int height) {
    engine::SpriteSheetData data;
    data.format = 2;
    data.textureFileName = sheet;
    data.textureWidth = float(width);
    data.textureHeight = float(height);
    for (const SheetFrameCell& f : frames) {
        if (f.cell.sheet != sheet) continue;
        engine::SheetFrame fr;
        fr.name = f.cell.picture;
        fr.x = float(f.cell.x);
        fr.y = float(f.cell.y);
        // Frames are listed untrimmed: the source size is the cell's own size.
        fr.width = fr.sourceWidth = float(f.cell.width);
        fr.height = fr.sourceHeight = float(f.cell.height);
        data.frames.push_back(fr);
    }
    return writeSpriteSheetPlist(data);
}

// Takes the furthest right and bottom edges, so gaps between cells count: a cell at x 256 with
// width 256 makes the sheet at least 512 wide. A sheet without cells gives 0x0.
void sheetSize(const std::vector<SheetCell>& cells, const std::string& sheet, int& width, int& height) {
    width = height = 0;
    for (const SheetCell& c : cells)
        if (c.sheet == sheet) {
            width = std::max(width, c.x + c.width);
            height = std::max(height, c.y + c.height);
        }
}

bool packClipImages(ActorFile& file, const std::vector<SheetCell>& cells, std::string& error) {
    std::vector<ActorImage> images;
    std::vector<int> newIndex(file.images.size(), -1);
    std::vector<const SheetCell*> cellOf(file.images.size(), nullptr);
    for (size_t i = 0; i < file.images.size(); ++i) {
        const ActorImage& im = file.images[i];
        auto cell = std::find_if(cells.begin(), cells.end(), [&](const SheetCell& c) { return c.picture == im.name; });
        std::string name = im.name;
        if (cell != cells.end() && im.suits.empty()) {
            cellOf[i] = &*cell;
            name = cell->sheet;
        }
        // Images merge when their names now agree and neither has suits; the first keeps its
        // place. For clip_buttons.png, other.png, clip_items.png the new indices are 0, 1, 0.
        auto same = std::find_if(images.begin(), images.end(),
                                 [&](const ActorImage& o) { return o.name == name && o.suits.empty() && im.suits.empty(); });
        if (same != images.end()) {
            newIndex[i] = int(same - images.begin());
            continue;
        }
        newIndex[i] = int(images.size());
        images.push_back(im);
        images.back().name = name;
    }
    for (size_t k = 0; k < file.clips.size(); ++k) {
        ActorClip& c = file.clips[k];
        // Such an index stays outside the new list as well, since merging can only shorten it.
        if (c.image < 0 || size_t(c.image) >= file.images.size()) continue;  // the checks name it
        const SheetCell* cell = cellOf[size_t(c.image)];
        if (cell) {
            // Tested in the picture's own coordinates, so before the move. On failure earlier
            // clips are already moved while the image list is still the old one, so the caller
            // must drop the file.
            if (c.x < 0 || c.y < 0 || c.x + c.width > cell->width || c.y + c.height > cell->height) {
                error = "clip " + std::to_string(k) + " leaves its picture " + cell->picture + " (" +
                        std::to_string(cell->width) + "x" + std::to_string(cell->height) + ")";
                return false;
            }
            // A clip at (10, 20) of clip_level.png, whose cell starts at (256, 128), ends at (266,
            // 148).
            c.x = int16_t(c.x + cell->x);
            c.y = int16_t(c.y + cell->y);
        }
        // Fits int8_t: a new index is never larger than the old one.
        c.image = int8_t(newIndex[size_t(c.image)]);
    }
    file.images = std::move(images);
    return true;
}

bool compilePackedClipSource(const std::string& json, const std::string& sourceName,
                             const std::vector<SheetCell>& cells, std::vector<uint8_t>& out, std::string& error) {
    ActorFile f;
    if (!parseClipSource(json, sourceName, f, error)) return false;
    if (!packClipImages(f, cells, error)) {
        // packClipImages does not know the source's name, so it is put in front here.
        error = sourceName + ": " + error;
        return false;
    }
    return checkClip(f, sourceName, error) && writeActor(f, out, error);
}

}  // namespace tools
