#pragma once
// Writes bitmap fonts: the ".fnt" description in its text, XML and binary forms, and a block font whose glyphs are filled rectangles
// of known size (so tests know exactly which pixels a text covers).
#include <string>

#include "PictureWriter.h"
#include "engine/text/BitmapFontData.h"

namespace tools {

std::string writeBitmapFontText(const engine::BitmapFontData& font);
// The XML form, as font generators write it (<font> with <info>, <common>, <pages>, <chars>, <kernings>).
std::string writeBitmapFontXml(const engine::BitmapFontData& font);
// The binary form, version 3 ("BMF" and five blocks, little-endian).
std::string writeBitmapFontBinary(const engine::BitmapFontData& font);

// A font of the given characters, each glyph a glyphW x glyphH white block, advance glyphW + gap,
// line height glyphH + 4, one page named pageFile. Returns the page picture.
Canvas makeBlockFont(const std::u32string& chars, int glyphW, int glyphH, int gap, const std::string& pageFile,
                     engine::BitmapFontData& font);

}  // namespace tools
