// The rich text: what the markup parser makes of tags and attributes, and how formatting breaks the
// elements into rows, measured with a fixed-width font so every expected width is a multiple of one
// character's advance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "qelCore/ui/richtext/RichText.h"
#include "support/TempDir.h"

namespace {

using engine::Color3B;
using engine::Size;
using engine::ValueMap;
using fw::RichElement;
using fw::RichElementText;
using fw::RichText;

// Markup, where a test uses it, goes through createWithXML() with a settings map and comes out as
// a list of elements, which the parsing tests inspect without any layout. The layout tests go on
// to give the text a box, call formatText() and read the placed nodes through lastRows(). Their
// expected widths and heights are built from cell(), measured at run time from the same font, so a
// change of font or size has to reach both sides. The director and the allowed URL schemes outlive
// a single test, so the fixture puts them back.
const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class RichTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance().reset();
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
    }
    void TearDown() override {
        // The scheme list is static and one test adds "market" to it. Restoring it here rather
        // than in that test works even when a failed ASSERT ends a test early, because TearDown()
        // still runs then.
        RichText::setAllowedUrlSchemes({"https"});
        engine::Director::getInstance().reset();
    }
    // The settings name a face and a size but no colour, so text parsed with them keeps the
    // default "#ffffff" unless a tag changes it.
    static ValueMap monoDefaults(float size = 20) {
        ValueMap d;
        d[RichText::KEY_FONT_FACE] = kMono;
        d[RichText::KEY_FONT_SIZE] = size;
        return d;
    }
    // One character's advance and the line height of the fixed-width font.
    static Size cell(float size = 20) {
        // A one-letter label is one advance wide and one line high. Measuring it avoids hard-coded
        // font metrics in the expected numbers.
        engine::Label* l = engine::Label::createWithTTF("a", kMono, size);
        return l->getContentSize();
    }
    // Pictures, line breaks and custom nodes are left out, so an index into the result is not an
    // index into getElements(). The type check is what makes the static_cast valid.
    static std::vector<RichElementText*> texts(RichText* r) {
        std::vector<RichElementText*> out;
        for (RichElement* e : r->getElements())
            if (e->equalType(RichElement::Type::TEXT)) out.push_back(static_cast<RichElementText*>(e));
        return out;
    }
    // The strings of the laid-out labels, row by row.
    static std::vector<std::vector<std::string>> rowTexts(RichText* r) {
        std::vector<std::vector<std::string>> out;
        for (const auto& row : r->lastRows()) {
            // The row is added before its nodes are looked at, so a row without a label still
            // shows up as an empty list and the indices stay in step with lastRows().
            out.emplace_back();
            for (engine::Node* n : row)
                if (auto* l = dynamic_cast<engine::Label*>(n)) out.back().push_back(l->getString());
        }
        return out;
    }
    engine::Scene* scene = nullptr;
};

// This is the premise of the layout tests: n characters take n advances, with no kerning in
// between. If it fails, the widths expected further down mean nothing.
TEST_F(RichTextTest, TheFixedWidthFontMeasuresInWholeCharacters) {
    const Size c = cell();
    // With a zero advance the comparison in the loop would be 0 against n * 0 and would pass for a
    // font that measures nothing.
    ASSERT_GT(c.width, 0);
    for (int n : {2, 5, 11}) {
        engine::Label* l = engine::Label::createWithTTF(std::string(size_t(n), 'x'), kMono, 20);
        EXPECT_NEAR(l->getContentSize().width, n * c.width, 0.01) << n;
    }
}

// Styles add up on the way in and are taken off again at the closing tags: "a" is bold, "b" is
// bold and italic, and "c", after both have closed, is back to no flags and the settings' font.
TEST_F(RichTextTest, NestedTagsGiveOneTextElementPerRunWithTheStackedStyle) {
    RichText* r = RichText::createWithXML("<b>a<i>b</i></b>c", monoDefaults());
    ASSERT_NE(r, nullptr);
    auto t = texts(r);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0]->text, "a");
    EXPECT_EQ(t[0]->flags, uint32_t(RichElementText::BOLD_FLAG));
    EXPECT_EQ(t[1]->text, "b");
    EXPECT_EQ(t[1]->flags, uint32_t(RichElementText::BOLD_FLAG | RichElementText::ITALICS_FLAG));
    EXPECT_EQ(t[2]->text, "c");
    EXPECT_EQ(t[2]->flags, 0u);
    EXPECT_EQ(t[2]->fontName, kMono);
    EXPECT_FLOAT_EQ(t[2]->fontSize, 20);
}

TEST_F(RichTextTest, TagTable) {
    struct Case {
        const char* markup;
        float size;
        Color3B color;
        uint32_t flags;
        const char* face;
    };
    const Color3B white = Color3B::WHITE;
    // Sizes are relative to the surrounding one: 20 becomes 16 under small (times 0.8) and 25
    // under big (times 1.25). A three-digit colour has its digits doubled, so #abc is aa, bb, cc,
    // and an eight-digit one loses its last pair. Four digits, a colour name or non-hex digits
    // leave the current colour as it was.
    const Case cases[] = {
        {"<font size='20'><small>x</small></font>", 16, white, 0, kMono},
        {"<font size='20'><big>x</big></font>", 25, white, 0, kMono},
        {"<small>x</small>", 16, white, 0, kMono},  // the settings' 20 through the wrapping font tag
        {"<font color='#abc'>x</font>", 20, Color3B(0xaa, 0xbb, 0xcc), 0, kMono},
        {"<font color='#102030'>x</font>", 20, Color3B(0x10, 0x20, 0x30), 0, kMono},
        {"<font color='#10203040'>x</font>", 20, Color3B(0x10, 0x20, 0x30), 0, kMono},
        {"<font color='#1020'>x</font>", 20, white, 0, kMono},
        {"<font color='red'>x</font>", 20, white, 0, kMono},
        {"<font color='#zzzzzz'>x</font>", 20, white, 0, kMono},
        {"<font face='Other'>x</font>", 20, white, 0, "Other"},
        {"<u>x</u>", 20, white, RichElementText::UNDERLINE_FLAG, kMono},
        {"<del>x</del>", 20, white, RichElementText::STRIKETHROUGH_FLAG, kMono},
        {"<del><u>x</u></del>", 20, white, RichElementText::STRIKETHROUGH_FLAG | RichElementText::UNDERLINE_FLAG,
         kMono},
        {"<outline color='#ff0000' size='2'>x</outline>", 20, white, RichElementText::OUTLINE_FLAG, kMono},
        {"<shadow>x</shadow>", 20, white, RichElementText::SHADOW_FLAG, kMono},
        {"<glow color='#00ff00'>x</glow>", 20, white, RichElementText::GLOW_FLAG, kMono},
        {"<blink><b>x</b></blink>", 20, white, RichElementText::BOLD_FLAG, kMono},  // unknown tag ignored
        {"<font color='#ff0000'><wobble>x</wobble></font>", 20, Color3B(255, 0, 0), 0, kMono},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        RichText* r = RichText::createWithXML(c.markup, monoDefaults());
        ASSERT_NE(r, nullptr);
        auto t = texts(r);
        // An ignored tag must neither swallow its content nor split it, so one element is expected
        // for every markup in the table. The check also guards the t[0] accesses below.
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0]->text, "x");
        EXPECT_FLOAT_EQ(t[0]->fontSize, c.size);
        EXPECT_EQ(t[0]->color, c.color);
        EXPECT_EQ(t[0]->flags, c.flags);
        EXPECT_EQ(t[0]->fontName, c.face);
    }
}

TEST_F(RichTextTest, EffectValuesSettingsAndFallbacks) {
    RichText* r = RichText::createWithXML(
        "<outline color='#ff0000' size='3'>o</outline><shadow color='#0000ff' offsetWidth='4' offsetHeight='-5' "
        "blurRadius='2'>s</shadow>",
        monoDefaults());
    ASSERT_NE(r, nullptr);
    auto t = texts(r);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]->outlineColor, Color3B(255, 0, 0));
    EXPECT_EQ(t[0]->outlineSize, 3);
    EXPECT_EQ(t[1]->shadowColor, Color3B(0, 0, 255));
    EXPECT_FLOAT_EQ(t[1]->shadowOffset.width, 4);
    EXPECT_FLOAT_EQ(t[1]->shadowOffset.height, -5);
    EXPECT_EQ(t[1]->shadowBlurRadius, 2);

    // The settings' face, size and colour; an empty face falls back to the built-in one.
    ValueMap d;
    // The size is left out of this map on purpose for the check below: the text then gets the
    // default of 12.
    d[RichText::KEY_FONT_FACE] = "";
    d[RichText::KEY_FONT_COLOR_STRING] = "#00ff00";
    RichText* plain = RichText::createWithXML("p", d);
    ASSERT_NE(plain, nullptr);
    auto p = texts(plain);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]->fontName, "fonts/Marker Felt.ttf");
    EXPECT_FLOAT_EQ(p[0]->fontSize, 12);
    EXPECT_EQ(p[0]->color, Color3B(0, 255, 0));

    // Defaults and the colour writers.
    RichText* fresh = RichText::create();
    // A text made without markup starts from its own default face. It differs from the file name
    // that the parser puts in for an empty face above.
    EXPECT_EQ(fresh->getFontFace(), "Verdana");
    EXPECT_FLOAT_EQ(fresh->getFontSize(), 12);
    EXPECT_EQ(fresh->getFontColor(), "#ffffff");
    EXPECT_EQ(fresh->getAnchorFontColor3B(), Color3B(0, 0, 255));
    // Channels are written as two lower-case hex digits with a leading zero, so 1 becomes "01" and
    // 0xab becomes "ab". The four-channel writer appends alpha as a fourth pair.
    EXPECT_EQ(RichText::stringWithColor3B(Color3B(1, 0xab, 255)), "#01abff");
    EXPECT_EQ(RichText::stringWithColor4B(engine::Color4B(1, 2, 3, 4)), "#01020304");
    // Underline and strikethrough exclude each other for links: switching strikethrough on takes
    // the underline away, while switching it off when it was not set changes nothing.
    fresh->setAnchorTextUnderline(true);
    fresh->setAnchorTextDel(false);  // not the current line: stays
    EXPECT_TRUE(fresh->isAnchorTextUnderlineEnabled());
    fresh->setAnchorTextDel(true);
    EXPECT_FALSE(fresh->isAnchorTextUnderlineEnabled());
    EXPECT_TRUE(fresh->isAnchorTextDelEnabled());
    fresh->setAnchorTextGlow(true, Color3B(1, 2, 3));
    fresh->setAnchorTextOutline(false);  // not current: glow stays
    EXPECT_TRUE(fresh->isAnchorTextGlowEnabled());
    EXPECT_EQ(fresh->getAnchorTextGlowColor3B(), Color3B(1, 2, 3));
}

TEST_F(RichTextTest, ImagesNewLinesAndLinksTakeTheCurrentStyle) {
    RichText* r = RichText::createWithXML(
        "<font color='#ff0000'><img src='pic.png' width='10' height='-3'/><br/></font><img/>"
        "<a href='https://example.org/x'>go</a>",
        monoDefaults());
    ASSERT_NE(r, nullptr);
    const auto& e = r->getElements();
    // The three are the picture, the line break and the link. The count has to be asserted first,
    // since the code below indexes up to e[2] and casts without a check.
    ASSERT_EQ(e.size(), 3u);  // an img without src inserts nothing
    ASSERT_TRUE(e[0]->equalType(RichElement::Type::IMAGE));
    auto* img = static_cast<fw::RichElementImage*>(e[0]);
    EXPECT_EQ(img->filePath, "pic.png");
    EXPECT_EQ(img->width, 10);
    // A negative height is not kept as written: -3 is stored as -1, while the valid width of 10
    // beside it is untouched.
    EXPECT_EQ(img->height, -1);
    EXPECT_EQ(img->color, Color3B(255, 0, 0));
    ASSERT_TRUE(e[1]->equalType(RichElement::Type::NEWLINE));
    EXPECT_EQ(e[1]->color, Color3B(255, 0, 0));
    auto* link = static_cast<RichElementText*>(e[2]);
    EXPECT_EQ(link->url, "https://example.org/x");
    // The URL flag stands alone, so a link gets no underline, strikethrough or effect until one of
    // the anchor settings is switched on.
    EXPECT_EQ(link->flags, uint32_t(RichElementText::URL_FLAG));
    EXPECT_EQ(link->color, Color3B(0, 0, 255));  // the anchor colour

    EXPECT_EQ(RichText::createWithXML("<b>open", monoDefaults()), nullptr);  // not well-formed
}

TEST_F(RichTextTest, LinksOpenOnlyAllowedSchemesOrGoToTheHandler) {
    std::vector<std::string> opened;
    // The opener is shared, and the replacement below refers to the local list by reference, so
    // the old one must be back before this function returns. The checks in between are EXPECTs,
    // which do not return early; an ASSERT among them could leave a dangling reference behind.
    auto keep = RichText::platformOpenUrl();
    RichText::platformOpenUrl() = [&](const std::string& u) {
        opened.push_back(u);
        return true;
    };
    RichText* r = RichText::create();
    // Two of the seven get through. The scheme is compared without regard to case, plain http does
    // not count as https, and a string without a colon has no scheme to match.
    for (const char* u : {"https://example.org/", "HTTPS://example.org/up", "http://example.org/", "javascript:alert(1)",
                          "file:///etc/passwd", "intent://x", "nocolon"})
        r->openUrl(u);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/", "HTTPS://example.org/up"}));
    opened.clear();
    // The call replaces the whole list, so "https" has to be named again to stay allowed.
    RichText::setAllowedUrlSchemes({"https", "market"});
    r->openUrl("market://details?id=1");
    EXPECT_EQ(opened.size(), 1u);
    std::vector<std::string> handled;
    // Once a handler is set it receives the URL whatever its scheme, and the platform opener is
    // left out, so the count of opened links stays at one.
    r->setOpenUrlHandler([&](const std::string& u) { handled.push_back(u); });
    r->openUrl("javascript:x");
    EXPECT_EQ(handled, (std::vector<std::string>{"javascript:x"}));
    EXPECT_EQ(opened.size(), 1u);
    RichText::platformOpenUrl() = keep;
}

// The box width is given in character advances and turned into units by the test. The expected
// rows hold one string per label, so a row with two styles has two strings.
struct WrapCase {
    const char* name;
    const char* markup;
    int widthInChars;
    RichText::WrapMode mode;
    std::vector<std::vector<std::string>> rows;
};

TEST_F(RichTextTest, WrapTable) {
    // With room for 10, "hello big" takes 9 and stays, while adding " world" would take 15; the
    // space at the break is dropped. In the two-style case "ab " and "cd" fill 3 + 2 = 5, and
    // there the space is kept because text follows it in the row. A width of 0 leaves half a
    // character of room, so nothing fits, yet per-character wrapping still places one character a
    // row. The last case has two-byte characters, which must not be cut in the middle.
    const WrapCase cases[] = {
        {"fits", "hello world", 20, RichText::WRAP_PER_WORD, {{"hello world"}}},
        {"per word", "hello big world", 10, RichText::WRAP_PER_WORD, {{"hello big"}, {"world"}}},
        {"per word, two styles", "ab <b>cd ef</b>", 5, RichText::WRAP_PER_WORD, {{"ab ", "cd"}, {"ef"}}},
        {"word longer than a row stays whole", "abcdefghijkl", 5, RichText::WRAP_PER_WORD, {{"abcdefghijkl"}}},
        {"long word after text moves to the next row", "ab abcdefghijkl", 5, RichText::WRAP_PER_WORD,
         {{"ab"}, {"abcdefghijkl"}}},
        // A token that starts with punctuation and is wider than its box is placed whole on its own row
        // once (a split before its first character would add empty rows without end).
        {"leading punctuation wider than the box", "-", 0, RichText::WRAP_PER_WORD, {{"-"}}},
        {"a bracketed word wider than the box, then a word", "(abc) de", 2, RichText::WRAP_PER_WORD,
         {{"(abc)"}, {"de"}}},
        {"leading punctuation after a word", "ab -", 0, RichText::WRAP_PER_WORD, {{"ab"}, {"-"}}},
        {"per character", "abcdefghijkl", 5, RichText::WRAP_PER_CHAR, {{"abcde"}, {"fghij"}, {"kl"}}},
        {"per character, narrower than a character", "abc", 0, RichText::WRAP_PER_CHAR, {{"a"}, {"b"}, {"c"}}},
        {"br", "ab<br/>cd", 20, RichText::WRAP_PER_WORD, {{"ab"}, {"cd"}}},
        {"utf-8", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 2, RichText::WRAP_PER_CHAR,
         {{"\xc3\xa9\xc3\xa9"}, {"\xc3\xa9\xc3\xa9"}}},
    };
    // Measured at the default size of 20, the same that monoDefaults() hands to the parser. If the
    // two differed, a width in characters would no longer match the text.
    const float cw = cell().width;
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        ValueMap d = monoDefaults();
        d[RichText::KEY_WRAP_MODE] = int(c.mode);
        RichText* r = RichText::createWithXML(c.markup, d);
        ASSERT_NE(r, nullptr);
        // Half a character of slack so rounding of the advance never decides.
        r->setContentSize(Size(c.widthInChars * cw + cw / 2, 400));
        r->formatText();
        EXPECT_EQ(rowTexts(r), c.rows);
        EXPECT_EQ(r->getRenderRowCount(), int(c.rows.size()));
    }
}

// Tokens that fit nowhere, each its own element in a box narrower than a character: a leading
// punctuation token, a word wider than the box and empty tokens end in one row per word.
TEST_F(RichTextTest, TokensThatFitNowhereTakeOneRowEach) {
    RichText* r = RichText::create();
    ASSERT_NE(r, nullptr);
    for (const char* t : {"-", "", "abcdefgh", "", "(x)"})
        r->pushBackElement(RichElementText::create(0, Color3B::WHITE, 255, t, kMono, 20));
    // The box width takes part in wrapping only while the content size is not ignored. With it
    // ignored, the tokens would share one row.
    r->ignoreContentAdaptWithSize(false);
    r->setContentSize(Size(cell().width / 2, 400));
    r->formatText();
    // Five elements give three rows: the two empty strings leave neither a label nor a row of
    // their own.
    EXPECT_EQ(rowTexts(r), (std::vector<std::vector<std::string>>{{"-"}, {"abcdefgh"}, {"(x)"}}));
    EXPECT_EQ(r->getRenderRowCount(), 3);
}

TEST_F(RichTextTest, RowsCentreTheirNodesAndRealSizeLeavesOutTheSpacing) {
    const Size c = cell();
    RichText* r = RichText::createWithXML("ab<br/>cdef<br/>g", monoDefaults());
    ASSERT_NE(r, nullptr);
    auto* tall = engine::Node::create();
    // The node is 10 units higher than a line of text, so it alone sets the height of its row and
    // leaves the text some room to be centred in.
    tall->setContentSize(Size(7, c.height + 10));
    r->insertElement(fw::RichElementCustomNode::create(0, Color3B::WHITE, 255, tall), 1);  // after "ab"
    r->setVerticalSpace(4);
    r->setContentSize(Size(300, 200));
    r->formatText();
    ASSERT_EQ(r->getRenderRowCount(), 3);
    // A row is as high as its highest node. The spacing of 4 set above moves the rows apart but is
    // missing from this sum.
    const float rowHeights = (c.height + 10) + c.height + c.height;
    EXPECT_NEAR(r->getRealSize().height, rowHeights, 0.01);
    // The widest row is "cdef" with four advances; the first row takes two advances and the 7
    // units of the node.
    EXPECT_NEAR(r->getRealSize().width, 4 * c.width, 0.01);
    const auto& rows = r->lastRows();
    ASSERT_EQ(rows[0].size(), 2u);
    // Row 1: from the top (200) down by its height and the spacing; the text sits 5 above the row's bottom.
    const float row0Bottom = 200 - (c.height + 10) - 4;
    EXPECT_NEAR(rows[0][1]->getPositionY(), row0Bottom, 0.01);
    // The row is 10 higher than the text, and half of that goes below it.
    EXPECT_NEAR(rows[0][0]->getPositionY(), row0Bottom + 5, 0.01);
    EXPECT_NEAR(rows[0][1]->getPositionX(), 2 * c.width, 0.01);
    // The second row starts where the first one ended, spacing included, and goes down by its own
    // line height and another 4.
    EXPECT_NEAR(rows[1][0]->getPositionY(), row0Bottom - c.height - 4, 0.01);
    EXPECT_EQ(r->getContentSize(), Size(300, 200));
    EXPECT_FALSE(r->isFormatTextDirty());

    // Ignoring the content size: one row as wide as everything.
    r->ignoreContentAdaptWithSize(true);
    EXPECT_TRUE(r->isFormatTextDirty());
    r->formatText();
    EXPECT_EQ(r->getRenderRowCount(), 1);
    // The line breaks do not split rows in this mode: 2 + 4 + 1 characters and the 7-unit node
    // stand side by side.
    EXPECT_NEAR(r->getRealSize().width, 7 * c.width + 7, 0.01);
    // Here the content size follows the layout, whereas above it stayed at the 300 x 200 that was
    // set.
    EXPECT_EQ(r->getContentSize(), r->getRealSize());
}

TEST_F(RichTextTest, SpaceAtTheEndOfARunKeepsItsRoom) {
    const float cw = cell().width;
    RichText* r = RichText::createWithXML("ab <b><i>cd</i></b>", monoDefaults());
    ASSERT_NE(r, nullptr);
    r->setContentSize(Size(300, 100));
    r->formatText();
    ASSERT_EQ(r->lastRows().size(), 1u);
    ASSERT_EQ(r->lastRows()[0].size(), 2u);
    // "cd" starts after "ab" and its space, three advances in. Had the space been trimmed at the
    // end of its run, it would start at two.
    EXPECT_NEAR(r->lastRows()[0][1]->getPositionX(), 3 * cw, 0.5);
}

TEST_F(RichTextTest, ImagesAreScaledToTheirGivenSize) {
    gdtest::TempDir tmp;
    engine::Image img;
    std::vector<uint8_t> pixels(size_t(8 * 4 * 4), 255);
    ASSERT_TRUE(img.initWithRawData(pixels.data(), 8, 4, false));
    const std::string file = tmp.file("pic.png");
    ASSERT_TRUE(img.saveToPNG(file, false));
    RichText* r = RichText::createWithXML("<img src='" + file + "' width='16' height='12'/><img src='" + file +
                                              "'/><img src='missing.png'/>",
                                          monoDefaults());
    ASSERT_NE(r, nullptr);
    r->setContentSize(Size(300, 100));
    r->formatText();
    ASSERT_EQ(r->lastRows().size(), 1u);
    const auto& row = r->lastRows()[0];
    ASSERT_EQ(row.size(), 2u);  // the missing picture is left out
    // The axes are scaled independently: 8 x 4 becomes 16 x 12, twice the width and three times
    // the height. The second picture gives no size and keeps its own.
    EXPECT_EQ(row[0]->getContentSize(), Size(16, 12));
    EXPECT_EQ(row[1]->getContentSize(), Size(8, 4));
    EXPECT_NEAR(row[1]->getPositionY(), 100 - 12 + 4, 0.01);  // centred in the 12-high row
}

}  // namespace
