// A form with one of each visible widget kind drawn by the off-screen GL ES 2 renderer, probed at a few
// pixels. Design size 200 x 200, drawn 1:1.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Director.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "qelCore/config/GlobleConfig.h"
#include "support/GlPixels.h"
#include "support/TempDir.h"
#include "widget_fixture.h"

namespace {

using namespace wtest;

// Draws a whole form once and compares single pixels with the colours its widgets were given. The
// test writes small one-colour pictures, describes the elements, packs them into layout and
// control files in memory, and loads those through the UI manager as real data would be. The form
// then joins the scene, gets one tick and is rendered. It all runs inside onGL and works on
// process-wide objects, which are reset before the lambda ends.
class WidgetPixels : public gdtest::GlDirectorPixels<200, 200> {};

void picture(const std::string& path, int w, int h, uint32_t rgba) {
    std::vector<uint8_t> px(size_t(w * h * 4));
    // The red byte is the highest, so 0x00FF00FF becomes 00 FF 00 FF, an opaque green.
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = uint8_t(rgba >> 24);
        px[i + 1] = uint8_t(rgba >> 16);
        px[i + 2] = uint8_t(rgba >> 8);
        px[i + 3] = uint8_t(rgba);
    }
    engine::Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), w, h, false));
    ASSERT_TRUE(img.saveToPNG(path, false));
}

TEST_F(WidgetPixels, OneOfEachVisibleKind) {
    onGL([&] {
        // The folder must last until the frame is drawn, as the widgets read their pictures from
        // it.
        gdtest::TempDir tmp;
        picture(tmp.file("green.png"), 10, 10, 0x00FF00FFu);
        picture(tmp.file("blue.png"), 16, 16, 0x0000FFFFu);
        picture(tmp.file("yellow.png"), 8, 8, 0xFFFF00FFu);
        engine::FileUtils::getInstance().addSearchPath(tmp.path());
        fw::GlobleConfig::getInstance().setDesignSize(200, 200);
        fw::UIManager& m = fw::UIManager::getInstance();
        // The manager is shared by the process, so it is emptied first. The creators have to be
        // registered before the form is created from the loaded records.
        m.resetForTests();
        fw::addUIWidgetCreaters();
        fw::registerUIDefaultCreater();
        const auto box = [](const std::string& n, const std::string& parent, std::vector<std::pair<int, int>> r, uint32_t c) {
            return El(n, parent, 0, r, {I(0), I(-1), I(-1), U(c), I(0), I(-1), I(0), I(0)});
        };
        std::vector<tools::UIFieldValue> label = {I(0), I(-1), I(-1), S("WWWW"), S("DejaVuSans.ttf"), I(30), U(0xFFFFFFFFu)};
        // These are the same 25 slots as a TrueType label in the label tests, with the U kind in
        // slots 10, 12 and 15.
        for (int k = 7; k <= 21; ++k) label.push_back((k == 10 || k == 12 || k == 15) ? U(0) : I(0));
        label.insert(label.end(), {F(0), F(0), I(0)});
        const std::vector<El> els = {
            WidgetTest::root("w"),
            box("box", "w", WidgetTest::rect(0, 0, 50, 50), 0xFFFF0000u),
            El("bar", "w", 4, WidgetTest::rect(60, 0, 100, 20),
               {I(0), I(-1), I(-1), S("green.png"), I(50), U(0xFFFFFFFFu), I(0), I(0), I(0), I(0), S(""), U(0), I(0), I(0),
                I(0), F(0), F(0)}),
            El("nine", "w", 18, WidgetTest::rect(0, 60, 50, 50), {I(-1), I(-1), S("blue.png"), F(4), F(4), F(4), F(4), U(0), I(0), I(-1)}),
            El("bg", "w", 22, WidgetTest::rect(60, 60, 50, 50),
               {I(-1), I(-1), S("yellow.png"), I(engine::Texture2D::kRepeat), I(engine::Texture2D::kRepeat), U(0)}),
            El("clip", "w", 20, WidgetTest::rect(120, 60, 50, 50), {F(0.5f), U(0xFFFF00FFu), I(-1), I(-1), S(""), I(0)}),
            El("label", "w", 2, WidgetTest::rect(0, 120, 200, 40), label),
            El("ls", "w", 8, WidgetTest::rect(120, 130, 60, 60),
               {I(0), I(-1), I(-1), I(1), I(0), I(2), F(0), I(1), I(0), I(0), I(0), I(0)}),
            box("item", "ls", WidgetTest::rect(120, 130, 60, 30), 0xFF00FFFFu),
        };
        tools::UILayoutFile lf;
        tools::UIControlFile cf;
        cf.schemas = widgetSchemas();
        tools::UIFormRecord fr;
        fr.name = "w";
        tools::UIControlSection sec;
        sec.form = "w";
        for (const El& e : els) {
            tools::UIElementRecord er;
            er.name = e.name;
            // A direct child of the form is stored with an empty parent name; only deeper elements
            // name theirs, such as the item inside ls.
            er.parent = e.parent == "w" ? "" : e.parent;
            // Defaults go in first and the element's own values overwrite them below, so the order
            // matters. Those values are narrowed to 16 bits and must fit.
            er.values[5] = -1;
            for (int k : {2, 3, 4, 19, 20, 21}) er.values[k] = -1;
            er.values[15] = er.values[16] = 100;
            for (auto [k, v] : e.values) er.values[k] = int16_t(v);
            fr.elements.push_back(er);
            // Geometry goes to the form record and widget fields to the control section; the two
            // meet again by form and element name.
            sec.controls.push_back({e.name, e.type, e.fields});
        }
        lf.forms.push_back(fr);
        cf.sections.push_back(sec);
        std::vector<uint8_t> lb, cb;
        std::string err;
        ASSERT_TRUE(tools::writeUILayoutFile(lf, lb, err)) << err;
        ASSERT_TRUE(tools::writeUIControlFile(cf, cb, err)) << err;
        ASSERT_TRUE(m.loadLayout(lb.data(), lb.size(), "uiform.bin"));
        ASSERT_TRUE(m.loadControls(cb.data(), cb.size(), "uicontrol.bin"));
        fw::UIBase* form = m.createFormByName("w", false);
        ASSERT_NE(form, nullptr);
        // Here root is the pixel fixture's node, not the WidgetTest::root helper. The form is
        // attached before onEnter so that it is entered with the rest, and the tick comes before
        // the picture is taken.
        root->addChild(form);
        root->onEnter();
        engine::Director::getInstance().tick(1.f / 60);
        engine::Image img = frame();
        // Alpha is forced to 255, so the comparisons look at colour only.
        auto rgb = [&](int x, int y) { return px(img, x, y) | 0xFFu; };
        // Probes count y from the bottom while layouts count it from the top, so a box at 0 to 50
        // is found at 150 to 200. Box colours have alpha first and probes have it last: 0xFFFF0000
        // is read back as 0xFF0000FF.
        EXPECT_EQ(rgb(25, 175), 0xFF0000FFu) << std::hex << rgb(25, 175);   // animation box background
        EXPECT_EQ(rgb(80, 190), 0x00FF00FFu) << std::hex << rgb(80, 190);   // bar, its filled half
        EXPECT_EQ(rgb(140, 190), 0x000000FFu) << std::hex << rgb(140, 190); // and its empty half
        EXPECT_EQ(rgb(25, 115), 0x0000FFFFu) << std::hex << rgb(25, 115);   // nine-slice picture
        EXPECT_EQ(rgb(85, 115), 0xFFFF00FFu) << std::hex << rgb(85, 115);   // background sprite, repeated
        // This point is near the lower left corner of the 50 x 50 area, which an 8 x 8 picture
        // reaches only by repeating.
        EXPECT_EQ(rgb(62, 92), 0xFFFF00FFu) << std::hex << rgb(62, 92);
        EXPECT_EQ(rgb(145, 115), 0xFF00FFFFu) << std::hex << rgb(145, 115); // clip box colour layer
        EXPECT_EQ(rgb(150, 55), 0x00FFFFFFu) << std::hex << rgb(150, 55);   // the list's first item
        EXPECT_EQ(rgb(150, 20), 0x000000FFu) << std::hex << rgb(150, 20);   // below it: empty list
        int white = 0;                                                       // the label's ink
        // The label covers rows 40 to 80 from the bottom. Glyph edges are blended, so fully white
        // pixels are counted instead of probing one fixed point.
        for (int x = 0; x < 200; ++x)
            for (int y = 40; y < 80; ++y) white += (px(img, x, y) >> 8) == 0xFFFFFFu;
        EXPECT_GT(white, 20);
        // The form leaves the stage before the manager is emptied. The search path is dropped too,
        // since its folder goes away with this scope.
        root->onExit();
        m.resetForTests();
        for (int t = 0; t < fw::kUISourceControlTypeCount; ++t) fw::removeUIDefaultCreater(t);
        engine::FileUtils::getInstance().reset();
        fw::GlobleConfig::getInstance().resetToDefaults();
    });
}

}  // namespace
