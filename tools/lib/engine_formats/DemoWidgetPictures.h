#pragma once
// The demo's widget pictures, painted in one place for the tools that write them: gd_makedemo writes
// each as a file of its own ("demo/panel.png", ...), gd_makeclips paints the ones forms draw beside their
// clips onto the shared clip sheet as well (ClipSheets.h), pixel for pixel the same.
#include "PictureWriter.h"
#include "engine/text/BitmapFontData.h"

namespace tools {

// The panel: a 48x48 frame with a 12-pixel border for nine-slicing.
Canvas demoPanelPicture();
// A rounded bar with 2-pixel edges (its caps are half its height): the track and the fill of the demo
// bars are 160x20.
Canvas demoRoundedBar(int width, int height, uint32_t edge, uint32_t body);
Canvas demoTrackPicture();
Canvas demoFillPicture();
// The digit font ("0"-"9", "+", "x" and a space) from a free TrueType font, white with a dark outline
// baked in, on one page of kDemoDigitPageWidth x kDemoDigitPageHeight named "digits.png" (rows of
// glyphs). Every glyph keeps a clear pixel on each side within the page, so nothing beside the page is
// sampled when it lies on a sheet. False when no free font is found or the glyphs do not fit.
constexpr int kDemoDigitPageWidth = 256, kDemoDigitPageHeight = 128;
bool demoDigitFont(engine::BitmapFontData& font, Canvas& page);

}  // namespace tools
