#pragma once
// Form pictures that also lie on a clip sheet: the content tools paint pictures that forms draw beside
// their clips (the panel, the bar track, the digit font's page) onto the clip sheet "clip_ui" and list
// them, named as the picture files, in a frame list beside it ("vfs/clip_ui.plist"). A nine-slice box or
// a bitmap label that draws such a picture from the sheet's frame draws from the clips' own texture, so
// the renderer joins their draws.
#include <string>

namespace engine {
class SpriteFrame;
}

namespace fw {

// Loads the frame list once, with the sheet's texture as the clip players get it (a packed image). False
// when the game reads no packed images, or the sheet or its list is missing (the pictures' own files
// serve then).
bool loadUISheetFrames();
// The sheet's frame for a picture file the forms name, null when the picture is not on the sheet.
engine::SpriteFrame* uiSheetFrame(const std::string& picture);

}  // namespace fw
