// Readers of pictures, sprite sheets and bitmap fonts: round trips through the writers in tools/lib and
// the refusals of bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BitmapFontWriter.h"
#include "PictureWriter.h"
#include "SpriteSheetWriter.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/nodes/Plist.h"
#include "engine/nodes/SpriteSheet.h"
#include "engine/platform/FileUtils.h"
#include "engine/text/BitmapFontData.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontFreeType.h"
#include "support/TempDir.h"

namespace {

// The picture that the PNG round trip and the refusal cases start from. Colours are 0xRRGGBBAA.
// Columns 0 and 1 are red at alpha 128, the bottom-right pixel is opaque green and the rest stays
// transparent, so one small image holds a partial, a full and a zero alpha.
tools::Canvas testCanvas() {
    tools::Canvas c(5, 3, 0x00000000);
    c.fillRect(0, 0, 2, 3, 0xFF000080);  // red, half alpha
    c.set(4, 2, 0x00FF00FF);
    return c;
}

// Encodes and decodes in memory. PNG is lossless, so the pixels are compared exactly, unlike in
// the JPEG tests.
TEST(DrawImage, PngRoundTripKeepsPixelsAndPremultipliesOnRequest) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(tools::encodePngCanvas(testCanvas(), png));
    engine::Image img;
    ASSERT_TRUE(img.initWithImageData(png.data(), png.size()));
    EXPECT_EQ(img.getFormat(), engine::ImageFormat::Png);
    EXPECT_EQ(img.getWidth(), 5);
    EXPECT_EQ(img.getHeight(), 3);
    EXPECT_TRUE(img.hasAlpha());
    EXPECT_EQ(img.pixelAt(1, 2), 0xFF000080u);
    EXPECT_EQ(img.pixelAt(4, 2), 0x00FF00FFu);
    EXPECT_EQ(img.pixelAt(3, 0), 0u);
    // Premultiplying scales the colour by alpha: red 255 * 128 / 255 = 128, so 0xFF000080 becomes
    // 0x80000080. The image has to remember that this was done, because a second pass would halve
    // red again to about 64.
    img.premultiplyAlpha();
    EXPECT_EQ(img.pixelAt(0, 0), 0x80000080u);
    img.premultiplyAlpha();  // once only
    EXPECT_EQ(img.pixelAt(0, 0), 0x80000080u);
}

// Goes through a file on disk, where the PNG round trip above works from memory. JPEG has no alpha
// channel, so the decoder has to fill alpha with 255 and report that there is none.
TEST(DrawImage, JpegFromFileDecodesOpaque) {
    gdtest::TempDir tmp;
    tools::Canvas c(16, 8, 0x2040C0FF);
    std::vector<uint8_t> jpg;
    ASSERT_TRUE(tools::encodeJpeg(c, 95, jpg));
    ASSERT_TRUE(tools::writeBytes(tmp.file("p.jpg"), jpg));
    engine::Image img;
    ASSERT_TRUE(img.initWithImageFile(tmp.file("p.jpg")));
    EXPECT_EQ(img.getFormat(), engine::ImageFormat::Jpeg);
    EXPECT_FALSE(img.hasAlpha());
    uint32_t p = img.pixelAt(8, 4);
    // JPEG is lossy even at quality 95, so the colour channels get a tolerance of 4. Alpha is made
    // up by the decoder and must be exactly 255.
    EXPECT_NEAR(int(p >> 24), 0x20, 4);
    EXPECT_NEAR(int((p >> 16) & 255), 0x40, 4);
    EXPECT_NEAR(int((p >> 8) & 255), 0xC0, 4);
    EXPECT_EQ(p & 255, 255u);
}

// 16-bit PNGs as image editors write them: each sample is an 8-bit value times 257, so the right 8-bit
// value is known exactly whatever rounding a decoder uses; a decoder that converts gamma changes it.
TEST(DrawImage, SixteenBitPngsGiveTheStoredEightBitValues) {
    // Neither side is a multiple of 8, so the interlaced variants end in incomplete 8x8 blocks and
    // their passes have uneven sizes.
    const int W = 9, H = 7;
    // The steps 29, 13 and 71 make neighbouring pixels and the channels of one pixel differ, so a
    // swapped channel, a shifted row or a misplaced interlace pass shows up as a wrong value.
    auto value = [](int x, int y, int c) { return (x * 29 + y * 13 + c * 71) % 256; };
    struct Case {
        tools::Png16Color color;
        int channels;
    } colors[] = {{tools::Png16Color::Gray, 1}, {tools::Png16Color::Rgb, 3}, {tools::Png16Color::Rgba, 4}};
    for (const auto& c : colors) {
        std::vector<uint16_t> samples;
        // Samples go row by row with the channels of a pixel side by side. Multiplying by 257
        // repeats the byte: 0x12 becomes 0x1212, so taking the high byte and rounding from 65535
        // down to 255 both give 0x12.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                for (int k = 0; k < c.channels; ++k) samples.push_back(uint16_t(value(x, y, k) * 257));
        for (bool interlaced : {false, true}) {
            // The colour chunk only describes how the samples are meant to be shown. The expected
            // pixels below are the same for the three settings, so a decoder that acts on the
            // chunk fails here.
            for (auto chunk : {tools::PngColorChunk::None, tools::PngColorChunk::Srgb, tools::PngColorChunk::Gamma45}) {
                SCOPED_TRACE(testing::Message() << "channels " << c.channels << " interlaced " << interlaced
                                                << " chunk " << int(chunk));
                std::vector<uint8_t> png;
                ASSERT_TRUE(tools::encodePng16(samples, W, H, c.color, interlaced, chunk, png));
                engine::Image img;
                ASSERT_TRUE(img.initWithImageData(png.data(), png.size()));
                EXPECT_EQ(img.hasAlpha(), c.channels == 4);
                int wrong = 0;
                for (int y = 0; y < H; ++y) {
                    for (int x = 0; x < W; ++x) {
                        const uint32_t r = uint32_t(value(x, y, 0));
                        // A grey picture has one sample per pixel, which the reader must copy to
                        // red, green and blue. Without an alpha channel the expected alpha is 255.
                        const uint32_t g = uint32_t(c.channels == 1 ? r : value(x, y, 1));
                        const uint32_t b = uint32_t(c.channels == 1 ? r : value(x, y, 2));
                        const uint32_t a = c.channels == 4 ? uint32_t(value(x, y, 3)) : 255u;
                        const uint32_t want = (r << 24) | (g << 16) | (b << 8) | a;
                        // The counter moves only on a mismatch, because && stops at an equal
                        // pixel. The first three wrong pixels of a picture are printed and the
                        // others are just counted, which keeps the output short when a whole
                        // picture is off.
                        if (img.pixelAt(x, y) != want && wrong++ < 3)
                            ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << img.pixelAt(x, y)
                                          << ", not " << want;
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

// Print tools write CMYK; the usual photo editor writes the ink inverted under an Adobe marker, and
// may store it as YCCK.
TEST(DrawImage, CmykAndYcckJpegsConvertToRgb) {
    // Four 16x16 quadrants; the bottom-right one keeps the white background. Their borders fall on
    // multiples of 16, so no 8x8 JPEG block mixes two colours, and the probes sit in the middle of
    // the quadrants.
    tools::Canvas c(32, 32, 0xFFFFFFFF);
    c.fillRect(0, 0, 16, 16, 0x00FFFFFF);   // cyan
    c.fillRect(16, 0, 16, 16, 0xFF0000FF);  // red
    c.fillRect(0, 16, 16, 16, 0x2040C0FF);
    // The probe colour is 0xRRGGBB without alpha, while pixelAt gives 0xRRGGBBAA. That is why red
    // is shifted by 16 on the expected side and by 24 on the decoded side.
    struct Probe {
        int x, y;
        uint32_t rgb;
    } probes[] = {{8, 8, 0x00FFFF}, {24, 8, 0xFF0000}, {8, 24, 0x2040C0}, {24, 24, 0xFFFFFF}};
    // The same canvas goes through the three ink layouts and must come back as the same RGB. If
    // the inversion were missed, white would decode as dark and cyan would lose its hue, far
    // beyond the tolerance of 6.
    for (auto ink : {tools::JpegInk::Cmyk, tools::JpegInk::CmykAdobe, tools::JpegInk::YcckAdobe}) {
        SCOPED_TRACE(int(ink));
        std::vector<uint8_t> jpg;
        ASSERT_TRUE(tools::encodeJpegInk(c, 98, ink, jpg));
        engine::Image img;
        ASSERT_TRUE(img.initWithImageData(jpg.data(), jpg.size()));
        EXPECT_EQ(img.getWidth(), 32);
        EXPECT_FALSE(img.hasAlpha());
        for (const auto& p : probes) {
            const uint32_t got = img.pixelAt(p.x, p.y);
            EXPECT_NEAR(int(got >> 24), int(p.rgb >> 16), 6) << p.x << "," << p.y;
            EXPECT_NEAR(int((got >> 16) & 255), int((p.rgb >> 8) & 255), 6) << p.x << "," << p.y;
            EXPECT_NEAR(int((got >> 8) & 255), int(p.rgb & 255), 6) << p.x << "," << p.y;
            EXPECT_EQ(got & 255, 255u);
        }
    }
}

// A refusal has two parts: the call returns false and the image stays empty, so a caller that
// ignores the result does not find half a picture.
TEST(DrawImage, BadPicturesAreRefused) {
    std::vector<uint8_t> png, jpg;
    ASSERT_TRUE(tools::encodePngCanvas(testCanvas(), png));
    ASSERT_TRUE(tools::encodeJpeg(tools::Canvas(8, 8, 0xFFFFFFFF), 90, jpg));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The empty case passes size 0 with a pointer that may be null, as data() of an empty vector
    // allows. The 8 bytes of the header-only case are just the PNG signature, with no chunk after
    // it.
    std::vector<Case> cases = {
        {"empty", {}},
        {"not a picture", {'h', 'e', 'l', 'l', 'o'}},
        {"png header only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"png truncated", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2))},
        {"jpeg truncated", std::vector<uint8_t>(jpg.begin(), jpg.begin() + 20)},
    };
    // A PNG header claiming 100000 x 1 pixels.
    std::vector<uint8_t> huge = png;
    // In a PNG the width is a big-endian 32-bit number at byte 16, after the 8-byte signature and
    // the length and type of the first chunk (4 bytes each). The bytes 00 01 86 A0 give 65536 +
    // 34304 + 160 = 100000.
    huge[16] = 0;
    huge[17] = 1;
    huge[18] = 0x86;
    huge[19] = 0xA0;
    cases.push_back({"png too wide", huge});
    for (auto& c : cases) {
        engine::Image img;
        EXPECT_FALSE(img.initWithImageData(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_TRUE(img.empty()) << c.what;
    }
    engine::Image img;
    EXPECT_FALSE(img.initWithImageFile("/no/such/picture.png"));
}

TEST(DrawImage, SavePngWritesStraightAlpha) {
    gdtest::TempDir tmp;
    engine::Image img;
    // PNG stores straight alpha, so saving has to divide the colour by alpha: 128 * 255 / 128 =
    // 255, which is read back as 0xFF000080. At alpha 0 there is nothing to divide by and the
    // colour has no meaning, so only the alpha of the second pixel is checked.
    const uint8_t px[8] = {128, 0, 0, 128, 0, 0, 0, 0};  // premultiplied half red, transparent
    ASSERT_TRUE(img.initWithRawData(px, 2, 1, true));
    ASSERT_TRUE(img.saveToPNG(tmp.file("o.png")));
    engine::Image back;
    ASSERT_TRUE(back.initWithImageFile(tmp.file("o.png")));
    EXPECT_EQ(back.pixelAt(0, 0), 0xFF000080u);
    EXPECT_EQ(back.pixelAt(1, 0) & 255, 0u);
}

// Writes one frame in the formats 0 to 3 and parses it back. The values differ from one another,
// so swapped fields are noticed, and the offsets 1.5 and -2 are exact in binary, which allows
// comparing floats with EXPECT_EQ.
TEST(DrawSheet, EveryFormatRoundTrips) {
    for (int format = 0; format <= 3; ++format) {
        engine::SpriteSheetData in;
        in.format = format;
        in.textureFileName = "sheet.png";
        in.textureWidth = 64;
        in.textureHeight = 32;
        engine::SheetFrame a;
        a.name = "bubbles/red.png";
        a.x = 1;
        a.y = 2;
        a.width = 10;
        a.height = 12;
        a.offsetX = 1.5f;
        a.offsetY = -2;
        a.sourceWidth = 14;
        a.sourceHeight = 16;
        // Rotation is set from format 2 on and aliases only in format 3. For formats 0 and 1 the
        // check below expects the parsed frame to be unrotated.
        a.rotated = format >= 2;
        if (format == 3) a.aliases = {"red_alias"};
        in.frames.push_back(a);
        std::string xml = tools::writeSpriteSheetPlist(in);
        engine::SpriteSheetData out;
        ASSERT_TRUE(engine::parseSpriteSheet(xml.data(), xml.size(), out)) << format;
        ASSERT_EQ(out.frames.size(), 1u);
        const auto& f = out.frames[0];
        EXPECT_EQ(f.name, "bubbles/red.png");
        EXPECT_EQ(f.x, 1);
        EXPECT_EQ(f.y, 2);
        EXPECT_EQ(f.width, 10);
        EXPECT_EQ(f.height, 12);
        EXPECT_EQ(f.offsetX, 1.5f);
        EXPECT_EQ(f.offsetY, -2);
        EXPECT_EQ(f.sourceWidth, 14);
        EXPECT_EQ(f.sourceHeight, 16);
        EXPECT_EQ(f.rotated, format >= 2);
        EXPECT_EQ(out.textureFileName, "sheet.png");
        if (format == 3) {
            EXPECT_EQ(f.aliases, std::vector<std::string>{"red_alias"});
        }
    }
}

TEST(DrawSheet, MalformedSheetsAreRefused) {
    // Builds a complete sheet with the single frame a.png around the given frame and metadata
    // entries, so that a case spells out only the part it is about.
    auto frameDict = [](const std::string& inner, const std::string& meta) {
        return "<plist><dict><key>frames</key><dict><key>a.png</key><dict>" + inner +
               "</dict></dict><key>metadata</key><dict>" + meta + "</dict></dict></plist>";
    };
    // Valid metadata: format 2 and a 32x32 texture. The bounds in the cases further down are
    // measured against this size.
    const std::string fmt2 = "<key>format</key><integer>2</integer><key>size</key><string>{32,32}</string>";
    struct Case {
        const char* what;
        std::string xml;
    } cases[] = {
        {"not xml", "<<<"},
        {"no frames", "<plist><dict><key>x</key><string>1</string></dict></plist>"},
        {"frame text garbage", frameDict("<key>frame</key><string>{{a,b},{c,d}}</string>", fmt2)},
        {"frame too few numbers", frameDict("<key>frame</key><string>{{1,2},{3}}</string>", fmt2)},
        {"negative size", frameDict("<key>frame</key><string>{{0,0},{-4,4}}</string>", fmt2)},
        {"unknown format", frameDict("<key>frame</key><string>{{0,0},{4,4}}</string>",
                                     "<key>format</key><integer>9</integer>")},
        {"key without value", "<plist><dict><key>frames</key></dict></plist>"},
        {"unknown element", "<plist><dict><key>frames</key><blob/></dict></plist>"},
    };
    for (auto& c : cases) {
        engine::SpriteSheetData out;
        EXPECT_FALSE(engine::parseSpriteSheet(c.xml.data(), c.xml.size(), out)) << c.what;
    }
    // A rotated frame that fits only when turned is fine.
    std::string ok = frameDict("<key>frame</key><string>{{28,0},{30,4}}</string><key>rotated</key><true/>", fmt2);
    engine::SpriteSheetData out;
    // Width and height are those of the upright picture. Turned, the 30x4 frame takes 4 columns
    // and 30 rows: 28 + 4 = 32 and 0 + 30 = 30, both within 32. Checked without the turn it would
    // reach x = 58 and be dropped.
    EXPECT_TRUE(engine::parseSpriteSheet(ok.data(), ok.size(), out));
    EXPECT_EQ(out.frames.size(), 1u);
    // Frames outside the texture size are skipped; the sheet stays.
    for (const char* outside : {"<key>frame</key><string>{{30,0},{8,8}}</string>",
                                "<key>frame</key><string>{{0,20},{16,4}}</string><key>rotated</key><true/>"}) {
        const std::string xml = frameDict(outside, fmt2);
        // The first frame ends at x = 30 + 8 = 38. The second would fit upright (20 + 4 = 24), but
        // turned it is 16 high and ends at y = 36, so the bounds check has to swap the sides here
        // as well.
        EXPECT_TRUE(engine::parseSpriteSheet(xml.data(), xml.size(), out)) << outside;
        // The same object held one frame from the parse before the loop, so this also shows that
        // parsing replaces the old contents instead of adding to them.
        EXPECT_TRUE(out.frames.empty()) << outside;
    }
}

TEST(DrawFont, BitmapFontRoundTripsThroughTheWriter) {
    engine::BitmapFontData in;
    tools::makeBlockFont(U"AB 1", 6, 8, 2, "block.png", in);
    // A kerning key holds the first character in the upper 32 bits and the second in the lower 32.
    // The cast comes before the shift because a plain char, promoted to int, cannot be shifted by
    // 32.
    in.kernings[(uint64_t('A') << 32) | 'B'] = -1;
    std::string text = tools::writeBitmapFontText(in);
    engine::BitmapFontData out;
    ASSERT_TRUE(engine::parseBitmapFont(text.data(), text.size(), out));
    EXPECT_EQ(out.lineHeight, 12);
    EXPECT_EQ(out.pages, std::vector<std::string>{"block.png"});
    ASSERT_NE(out.glyph('B'), nullptr);
    EXPECT_EQ(out.glyph('B')->x, in.glyph('B')->x);
    EXPECT_EQ(out.glyph('B')->xAdvance, 8);
    // A space has nothing to draw but still has a glyph entry, since text layout needs its
    // advance. A character that is not in the font, such as Z below, gives a null pointer instead.
    EXPECT_EQ(out.glyph(' ')->width, 0);
    EXPECT_EQ(out.kerning('A', 'B'), -1);
    // Kerning depends on the order of the pair: A before B is -1, while B before A was not set and
    // reads as 0.
    EXPECT_EQ(out.kerning('B', 'A'), 0);
    EXPECT_EQ(out.glyph('Z'), nullptr);
}

// Font generators write the text, the XML or the binary form; each gives the same font.
TEST(DrawFont, XmlAndBinaryFormsGiveTheGlyphsOfTheTextForm) {
    engine::BitmapFontData in;
    // The last two characters lie outside ASCII, at 0xE9 and 0x4E2D, so a form that kept only the
    // low byte of an id would lose or confuse glyphs.
    tools::makeBlockFont(U"AB 1\u00E9\u4E2D", 6, 8, 2, "block.png", in);
    in.face = "Block Sans";
    in.size = -12;  // some generators write the size negative
    // The negative offset needs a signed field in the binary form; read as unsigned 16 bits, -3
    // would come out as 65533. The second page and the glyph moved onto it check that page numbers
    // survive too.
    in.glyphs[U'\u4E2D'].xOffset = -3;
    in.pages.push_back("block_1.png");
    in.glyphs[U'1'].page = 1;
    in.kernings[(uint64_t('A') << 32) | 'B'] = -1;
    in.kernings[(uint64_t('B') << 32) | 0xE9] = 2;
    const std::string text = tools::writeBitmapFontText(in);
    // The text form is the yardstick: the other forms are compared with what its parse gives
    // rather than with the input.
    engine::BitmapFontData want;
    ASSERT_TRUE(engine::parseBitmapFont(text.data(), text.size(), want));
    struct Form {
        const char* what;
        std::string bytes;
    } forms[] = {{"xml", tools::writeBitmapFontXml(in)},
                 {"xml with a byte-order mark", "\xEF\xBB\xBF" + tools::writeBitmapFontXml(in)},
                 {"binary", tools::writeBitmapFontBinary(in)}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.what);
        engine::BitmapFontData got;
        ASSERT_TRUE(engine::parseBitmapFont(f.bytes.data(), f.bytes.size(), got));
        EXPECT_EQ(got.face, "Block Sans");
        EXPECT_EQ(got.size, -12);
        EXPECT_EQ(got.lineHeight, want.lineHeight);
        EXPECT_EQ(got.base, want.base);
        EXPECT_EQ(got.scaleW, want.scaleW);
        EXPECT_EQ(got.scaleH, want.scaleH);
        EXPECT_EQ(got.pages, want.pages);
        // With equal counts, finding each wanted glyph below also proves that the parsed font has
        // no extra ones.
        ASSERT_EQ(got.glyphs.size(), want.glyphs.size());
        for (const auto& [id, g] : want.glyphs) {
            SCOPED_TRACE(id);
            const engine::BitmapGlyph* o = got.glyph(id);
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->x, g.x);
            EXPECT_EQ(o->y, g.y);
            EXPECT_EQ(o->width, g.width);
            EXPECT_EQ(o->height, g.height);
            EXPECT_EQ(o->xOffset, g.xOffset);
            EXPECT_EQ(o->yOffset, g.yOffset);
            EXPECT_EQ(o->xAdvance, g.xAdvance);
            EXPECT_EQ(o->page, g.page);
        }
        EXPECT_EQ(got.kernings, want.kernings);
    }
}

TEST(DrawFont, MalformedBitmapFontsAreRefused) {
    // A valid head with one 32x32 page, so the line added by a case is what gets it refused. A
    // char at x = 30 with width 4 ends at 34, past the page, and 1114112 is 0x110000, one above
    // the last Unicode code point.
    const std::string common = "common lineHeight=10 base=8 scaleW=32 scaleH=32 pages=1\npage id=0 file=\"a.png\"\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"no common", "info face=\"x\" size=10\nchar id=65 x=0 y=0 width=4 height=4\n"},
        {"binary form", "BMF\x03"},
        {"char outside page", common + "char id=65 x=30 y=0 width=4 height=4 page=0\n"},
        {"negative width", common + "char id=65 x=0 y=0 width=-4 height=4\n"},
        {"number garbage", common + "char id=A x=0 y=0 width=4 height=4\n"},
        {"huge number", common + "char id=65 x=99999999999999999999 y=0 width=4 height=4\n"},
        {"missing page file", "common lineHeight=10 base=8 scaleW=32 scaleH=32 pages=2\npage id=0 file=\"a.png\"\n"
                              "char id=65 x=0 y=0 width=4 height=4 page=1\n"},
        {"open quote", "common lineHeight=10 base=8 scaleW=32 scaleH=32 pages=1\npage id=0 file=\"a.png\n"},
        {"too many pages", "common lineHeight=10 base=8 scaleW=32 scaleH=32 pages=1000\n"},
        {"codepoint too big", common + "char id=1114112 x=0 y=0 width=4 height=4\n"},
    };
    for (auto& c : cases) {
        engine::BitmapFontData out;
        EXPECT_FALSE(engine::parseBitmapFont(c.text.data(), c.text.size(), out)) << c.what;
    }

    engine::BitmapFontData font;
    tools::makeBlockFont(U"AB", 6, 8, 2, "block.png", font);
    const std::string xml = tools::writeBitmapFontXml(font), bin = tools::writeBitmapFontBinary(font);
    // Changes the first match only and gives the text back unchanged when there is none. A pattern
    // that no longer matches therefore does not go unnoticed: the font stays valid, parses, and
    // its case fails.
    auto replaced = [](std::string s, const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    // Offsets in the binary form: "BMF" 3, the info block (5 + 14 + "Block" NUL), then the common block.
    const size_t commonAt = 4 + 5 + 14 + 6;
    std::string binShort = bin;
    // A block starts with a type byte and a 4-byte little-endian length. The common block starts
    // at 4 + 5 + 14 + 6 = 29, so byte 30 is the lowest byte of its length, and 255 bytes from
    // there run past the end of this small font.
    binShort[commonAt + 1] = char(0xFF);  // the common block claims 255 bytes more
    std::string binOutside = bin;
    // A char record is 20 bytes, a 4-byte id followed by a 16-bit x, and the chars are the last
    // block of this font. Writing 0xFF into the low byte of the last x makes it at least 255.
    binOutside[bin.size() - 20 + 4] = char(0xFF);  // the last char's x far outside the page
    std::string binVersion = bin;
    // The fourth byte, right after the letters BMF, is the version of the binary form. The parser
    // has to name the version it refuses.
    binVersion[3] = 2;
    // These cases also check the reason given in the log, so a font refused for some other cause
    // does not count. Cutting 7 bytes off the end leaves the last 20-byte record incomplete, so
    // the block claims more than is there.
    struct Refused {
        const char* what;
        std::string bytes;
        const char* message;
    } refused[] = {
        {"xml not a font", "<?xml version=\"1.0\"?><glyphs/>", "no <font> root"},
        {"xml not well-formed", replaced(xml, "</chars>", "</char>"), "not well-formed"},
        {"xml char outside the page", replaced(xml, "<char id=\"66\" x=\"", "<char id=\"66\" x=\"999"),
         "bad \"char\" element"},
        {"binary block longer than the file", binShort, "claims"},
        {"binary char outside the page", binOutside, "bad \"char\" block"},
        {"binary version 2", binVersion, "version 2"},
        {"binary cut inside a block", bin.substr(0, bin.size() - 7), "claims"},
        {"neither form", "just some words\nand more\n", "text, XML, binary"},
    };
    std::vector<std::string> logged;
    // The sink writes into the local vector by reference, so it may be called only while this test
    // is running.
    engine::setLogSink([&](engine::LogLevel, const std::string& line) { logged.push_back(line); });
    for (auto& c : refused) {
        SCOPED_TRACE(c.what);
        logged.clear();
        engine::BitmapFontData out;
        EXPECT_FALSE(engine::parseBitmapFont(c.bytes.data(), c.bytes.size(), out));
        // In the binary case only the last char is bad, so the glyph before it was in order; even
        // then a refused font must not hand out part of its glyphs.
        EXPECT_TRUE(out.glyphs.empty());
        // Stops here when nothing was logged, because front() of an empty vector is undefined.
        ASSERT_FALSE(logged.empty());
        EXPECT_NE(logged.front().find(c.message), std::string::npos) << logged.front();
    }
    engine::setLogSink(nullptr);
}

TEST(DrawFont, Utf8DecodingReplacesBadBytes) {
    // C3 A9 is the two-byte form of U+00E9, and E4 B8 AD the three-byte form of U+4E2D.
    EXPECT_EQ(engine::utf8ToUtf32("a\xC3\xA9\xE4\xB8\xAD"), std::u32string(U"a\u00E9\u4E2D"));
    // FF never occurs in UTF-8 and becomes one U+FFFD, after which decoding goes on with the next
    // byte. The literal is in two pieces because a hex escape would otherwise take the letter a as
    // another digit.
    EXPECT_EQ(engine::utf8ToUtf32("\xFF" "a"), std::u32string(U"\uFFFDa"));
    // The three-byte sequence breaks off after two bytes. Each of the two gives its own U+FFFD,
    // not one for the whole sequence.
    EXPECT_EQ(engine::utf8ToUtf32("a\xE4\xB8"), std::u32string(U"a\uFFFD\uFFFD"));
}

TEST(DrawFont, TrueTypeGlyphsAndTheFreeFallback) {
    // A font name that is no file falls back to a free font; outlines grow the glyph.
    auto plain = engine::FontFreeType::create("NoSuchFontAnywhere", 32);
    ASSERT_NE(plain, nullptr);
    auto outlined = engine::FontFreeType::create("NoSuchFontAnywhere", 32, 2);
    ASSERT_NE(outlined, nullptr);
    engine::GlyphBitmap a, b;
    ASSERT_TRUE(plain->getGlyph('H', a));
    ASSERT_TRUE(outlined->getGlyph('H', b));
    EXPECT_GT(a.width, 10);
    EXPECT_GT(a.height, 15);
    // With an outline of 2, growth on one side only would add 2 and miss this bound of 3.
    EXPECT_GE(b.width, a.width + 3);
    EXPECT_GT(plain->getLineHeight(), 30.f);
    // The name must start right after the last slash, which means the file itself is called
    // LiberationSans and something more: in /f/LiberationSans-Regular.ttf both sides are 3. This
    // needs the Liberation fonts on the machine that runs the test.
    EXPECT_EQ(engine::FontFreeType::resolveFontPath("Arial").find("LiberationSans"),
              engine::FontFreeType::resolveFontPath("Arial").rfind('/') + 1);
    // An unknown name alone would fall back to a free font, as above; here it is the size 0 that
    // gives null.
    EXPECT_EQ(engine::FontFreeType::create("x.ttf", 0), nullptr);
}

// A font's path is kept while the search paths stay, but is looked for again once they change: the same
// name then resolves to the file under the new paths (a stale path would open the old folder's font).
TEST(DrawFont, AFontNameResolvesAgainWhenTheSearchPathsChange) {
    // The default font only supplies valid font bytes. The copies under /a and /b are identical,
    // so the resolved path alone tells which folder was used.
    const std::string sys = engine::FontFreeType::defaultFontPath();
    ASSERT_FALSE(sys.empty());
    gdtest::TempDir tmp;
    engine::Bytes font;
    ASSERT_TRUE(engine::FileUtils::readRawFile(sys, font));
    auto& files = engine::FileUtils::getInstance();
    for (const char* dir : {"/a", "/b"}) {
        std::filesystem::create_directories(tmp.path() + dir + "/fonts");
        ASSERT_TRUE(files.writeDataToFile(font, tmp.path() + dir + "/fonts/t.ttf"));
    }
    // Both folders hold fonts/t.ttf, so the search path decides. This first lookup gives the
    // resolver a path to keep, and the second one below has to drop it.
    files.setSearchPaths({tmp.path() + "/a"});
    EXPECT_EQ(engine::FontFreeType::resolveFontPath("fonts/t.ttf"), tmp.path() + "/a/fonts/t.ttf");
    files.setSearchPaths({tmp.path() + "/b"});
    EXPECT_EQ(engine::FontFreeType::resolveFontPath("fonts/t.ttf"), tmp.path() + "/b/fonts/t.ttf");
    // FileUtils is one object shared by the whole process, so the temporary search path must not
    // stay behind for the tests that run after this one.
    files.reset();
}

}  // namespace
