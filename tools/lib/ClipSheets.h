#pragma once
// Clip pictures that forms draw side by side share one sheet, so that their layers draw in one call: the
// demo's sheet table says where each picture lies on its sheet; gd_makeclips paints the pictures into
// their cells, and the content compiler (gd_contentc --pack-clips) points the clips at the sheet.
#include <string>
#include <vector>

#include "ActorWriter.h"

namespace tools {

struct SheetCell {
    std::string picture;  // as clip sources name it ("clip_items.png")
    std::string sheet;    // the sheet it is painted on ("clip_ui.png")
    int x = 0, y = 0;     // its top-left corner on the sheet
    int width = 0, height = 0;
};

// The demo's table. Pictures drawn additive (a blend of their own) and pictures filled to their edges
// (whose neighbours on a sheet would bleed in when drawn scaled) keep sheets of their own.
const std::vector<SheetCell>& demoClipSheetCells();
// The sheet's size: the rectangle around its cells.
void sheetSize(const std::vector<SheetCell>& cells, const std::string& sheet, int& width, int& height);

// Form pictures painted onto the clip sheets too, so that a form's nine-slice boxes and bitmap labels draw
// in the same calls as its clips: each becomes a frame of its sheet named as the picture file the forms
// name ("demo/panel.png"), listed in a frame list beside the sheet ("vfs/clip_ui.plist"). A picture
// filled to its edges has its border pixels repeated once around its cell (`extrude`), so a frame drawn
// scaled samples at its edge what the picture of its own would give; a clear pixel lies beyond that.
struct SheetFrameCell {
    SheetCell cell;  // `picture` is the frame's name
    bool extrude = false;
};
const std::vector<SheetFrameCell>& demoSheetFrameCells();
// The frame list of `sheet` ("clip_ui.png"): the frames of the table on it, as a sprite sheet's property list.
std::string sheetFrameList(const std::vector<SheetFrameCell>& frames, const std::string& sheet, int width, int height);

// Points every clip cut from a picture of the table at the picture's sheet, moved by its cell; the
// picture's entry becomes the sheet's (once). A picture with suits keeps its own entry, since a suit
// stands in for the whole picture. False (error set) when a clip leaves its cell.
bool packClipImages(ActorFile& file, const std::vector<SheetCell>& cells, std::string& error);
// A clip source compiled with its pictures packed as above (what gd_contentc --pack-clips writes).
bool compilePackedClipSource(const std::string& json, const std::string& sourceName,
                             const std::vector<SheetCell>& cells, std::vector<uint8_t>& out, std::string& error);

}  // namespace tools
