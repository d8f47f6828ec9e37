// A rich text drawn by the off-screen GL ES 2 renderer: two styles (red, green bold), a blue picture in
// the first row, and a line wrapped onto the second row.
#include <gtest/gtest.h>

#include <vector>

#include "engine/image/Image.h"
#include "qelCore/ui/richtext/RichText.h"
#include "support/GlPixels.h"
#include "support/TempDir.h"

namespace {

class RichTextPixels : public gdtest::GlPixels<200, 100> {};

TEST_F(RichTextPixels, TwoStylesAPictureAndAWrappedLine) {
    onGL([&] {
        gdtest::TempDir tmp;
        std::vector<uint8_t> blue;
        for (int i = 0; i < 12 * 12; ++i) blue.insert(blue.end(), {0, 0, 255, 255});
        engine::Image img;
        ASSERT_TRUE(img.initWithRawData(blue.data(), 12, 12, false));
        ASSERT_TRUE(img.saveToPNG(tmp.file("blue.png"), true));

        engine::ValueMap d;
        d[fw::RichText::KEY_FONT_FACE] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
        d[fw::RichText::KEY_FONT_SIZE] = 20.f;
        fw::RichText* r = fw::RichText::createWithXML(
            "<font color='#ff0000'>HH</font><img src='" + tmp.file("blue.png") +
                "'/><font color='#00ff00'><b>MM MMMMM</b></font>",
            d);
        ASSERT_NE(r, nullptr);
        r->setContentSize(engine::Size(120, 80));
        r->formatText();
        ASSERT_EQ(r->getRenderRowCount(), 2);
        r->setAnchorPoint(engine::Vec2(0, 0));
        r->setPosition(10, 10);
        root->addChild(r);
        engine::Image f = frame();

        // Counts pixels of a colour in a band of rows (y up from the bottom).
        auto count = [&](int y0, int y1, int channel) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < 200; ++x) {
                    const uint32_t p = px(f, x, y);
                    const int c = ch(p, channel), o1 = ch(p, (channel + 1) % 3), o2 = ch(p, (channel + 2) % 3);
                    if (c > 150 && o1 < 80 && o2 < 80) ++n;
                }
            return n;
        };
        const auto& rows = r->lastRows();
        const int row1Top = 10 + int(rows[1][0]->getPositionY() + rows[1][0]->getContentSize().height);
        // Row 0 (upper): red text, the blue picture, the first green word; row 1: the wrapped green word.
        EXPECT_GT(count(row1Top, 100, 0), 20);
        EXPECT_GT(count(row1Top, 100, 2), 100);  // the 12 x 12 picture
        EXPECT_GT(count(row1Top, 100, 1), 20);
        EXPECT_GT(count(0, row1Top + 1, 1), 40);
        EXPECT_EQ(count(0, row1Top + 1, 0), 0);  // nothing red wrapped
        // The picture is centred on its row: its middle is the row's middle.
        engine::Node* pic = rows[0][1];
        const float rowMiddle = rows[0][0]->getPositionY() + rows[0][0]->getContentSize().height / 2;
        EXPECT_NEAR(pic->getPositionY() + 6, rowMiddle, 0.5);
    });
}

}  // namespace
