// Readers of pictures, sprite sheets and bitmap fonts: round trips through the writers in tools/lib and
// the refusals of bad input.
#include <gtest/gtest.h>

#include <string>

#include "BitmapFontWriter.h"
#include "PictureWriter.h"
#include "SpriteSheetWriter.h"
#include "engine/image/Image.h"
#include "engine/nodes/Plist.h"
#include "engine/nodes/SpriteSheet.h"
#include "engine/text/BitmapFontData.h"
#include "engine/text/FontAtlas.h"
#include "support/TempDir.h"

namespace {

tools::Canvas testCanvas() {
    tools::Canvas c(5, 3, 0x00000000);
    c.fillRect(0, 0, 2, 3, 0xFF000080);  // red, half alpha
    c.set(4, 2, 0x00FF00FF);
    return c;
}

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
    img.premultiplyAlpha();
    EXPECT_EQ(img.pixelAt(0, 0), 0x80000080u);
    img.premultiplyAlpha();  // once only
    EXPECT_EQ(img.pixelAt(0, 0), 0x80000080u);
}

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
    EXPECT_NEAR(int(p >> 24), 0x20, 4);
    EXPECT_NEAR(int((p >> 16) & 255), 0x40, 4);
    EXPECT_NEAR(int((p >> 8) & 255), 0xC0, 4);
    EXPECT_EQ(p & 255, 255u);
}

TEST(DrawImage, BadPicturesAreRefused) {
    std::vector<uint8_t> png, jpg;
    ASSERT_TRUE(tools::encodePngCanvas(testCanvas(), png));
    ASSERT_TRUE(tools::encodeJpeg(tools::Canvas(8, 8, 0xFFFFFFFF), 90, jpg));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"not a picture", {'h', 'e', 'l', 'l', 'o'}},
        {"png header only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"png truncated", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2))},
        {"jpeg truncated", std::vector<uint8_t>(jpg.begin(), jpg.begin() + 20)},
    };
    // A PNG header claiming 100000 x 1 pixels.
    std::vector<uint8_t> huge = png;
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
    const uint8_t px[8] = {128, 0, 0, 128, 0, 0, 0, 0};  // premultiplied half red, transparent
    ASSERT_TRUE(img.initWithRawData(px, 2, 1, true));
    ASSERT_TRUE(img.saveToPNG(tmp.file("o.png")));
    engine::Image back;
    ASSERT_TRUE(back.initWithImageFile(tmp.file("o.png")));
    EXPECT_EQ(back.pixelAt(0, 0), 0xFF000080u);
    EXPECT_EQ(back.pixelAt(1, 0) & 255, 0u);
}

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
    auto frameDict = [](const std::string& inner, const std::string& meta) {
        return "<plist><dict><key>frames</key><dict><key>a.png</key><dict>" + inner +
               "</dict></dict><key>metadata</key><dict>" + meta + "</dict></dict></plist>";
    };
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
        {"outside texture", frameDict("<key>frame</key><string>{{30,0},{8,8}}</string>", fmt2)},
        {"rotated outside texture",
         frameDict("<key>frame</key><string>{{0,20},{16,4}}</string><key>rotated</key><true/>", fmt2)},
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
    EXPECT_TRUE(engine::parseSpriteSheet(ok.data(), ok.size(), out));
}

TEST(DrawFont, BitmapFontRoundTripsThroughTheWriter) {
    engine::BitmapFontData in;
    tools::makeBlockFont(U"AB 1", 6, 8, 2, "block.png", in);
    in.kernings[(uint64_t('A') << 32) | 'B'] = -1;
    std::string text = tools::writeBitmapFontText(in);
    engine::BitmapFontData out;
    ASSERT_TRUE(engine::parseBitmapFont(text.data(), text.size(), out));
    EXPECT_EQ(out.lineHeight, 12);
    EXPECT_EQ(out.pages, std::vector<std::string>{"block.png"});
    ASSERT_NE(out.glyph('B'), nullptr);
    EXPECT_EQ(out.glyph('B')->x, in.glyph('B')->x);
    EXPECT_EQ(out.glyph('B')->xAdvance, 8);
    EXPECT_EQ(out.glyph(' ')->width, 0);
    EXPECT_EQ(out.kerning('A', 'B'), -1);
    EXPECT_EQ(out.kerning('B', 'A'), 0);
    EXPECT_EQ(out.glyph('Z'), nullptr);
}

TEST(DrawFont, MalformedBitmapFontsAreRefused) {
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
}

TEST(DrawFont, Utf8DecodingReplacesBadBytes) {
    EXPECT_EQ(engine::utf8ToUtf32("a\xC3\xA9\xE4\xB8\xAD"), std::u32string(U"a\u00E9\u4E2D"));
    EXPECT_EQ(engine::utf8ToUtf32("\xFF" "a"), std::u32string(U"\uFFFDa"));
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
    EXPECT_GE(b.width, a.width + 3);
    EXPECT_GT(plain->getLineHeight(), 30.f);
    EXPECT_EQ(engine::FontFreeType::resolveFontPath("Arial").find("LiberationSans"),
              engine::FontFreeType::resolveFontPath("Arial").rfind('/') + 1);
    EXPECT_EQ(engine::FontFreeType::create("x.ttf", 0), nullptr);
}

}  // namespace
