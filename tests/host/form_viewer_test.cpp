// The host's form viewer as a program: --show-form NAME builds a demo form (also as a pop-up over a
// blurred picture), "list" prints the names, and an unknown name or missing layout files fail clearly.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

TEST(FormViewer, ShowsListsAndRefuses) {
    ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    gdtest::TempDir tmp;
    const std::string common = "--null-renderer --assets " + std::string(GD_ASSETS_DIR) + " --writable " + tmp.path() + " ";
    gdtest::HostRun run = gdtest::runHost(common + "--show-form battleui_b --frames 30");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("form \"battleui_b\": 35 elements"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("scene: FormViewer"), std::string::npos) << run.out;
    gdtest::HostRun popup = gdtest::runHost(common + "--show-form mail_get:popup --frames 30");
    EXPECT_EQ(popup.code, 0) << popup.out;
    EXPECT_NE(popup.out.find("form \"mail_get\" (pop-up)"), std::string::npos) << popup.out;
    gdtest::HostRun list = gdtest::runHost(common + "--show-form list");
    EXPECT_EQ(list.code, 0) << list.out;
    for (const char* n : {"\ncover\n", "\nzhuanchang\n", "\nwin_b\n", "\nlucky_shop\n"})
        EXPECT_NE(list.out.find(n), std::string::npos) << n << list.out;
    gdtest::HostRun unknown = gdtest::runHost(common + "--show-form nothing --frames 2");
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.out.find("no such form"), std::string::npos) << unknown.out;
    gdtest::TempDir empty;
    gdtest::HostRun missing = gdtest::runHost("--null-renderer --assets " + empty.path() + " --writable " + tmp.path() +
                                              " --show-form cover --frames 2");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.out.find("LoadFile :UI/uiform.bin Failed!"), std::string::npos) << missing.out;
    EXPECT_NE(missing.out.find("missing or damaged"), std::string::npos) << missing.out;
}

// Every demo form builds in the viewer without an error line: the animated elements' clips come from the
// packed images with the scene configuration, as in the game, not from missing "vfs/clip_*.png" files.
TEST(FormViewer, EveryDemoFormBuildsWithoutAnErrorLine) {
    gdtest::TempDir tmp;
    const std::string common = "--null-renderer --assets " + std::string(GD_ASSETS_DIR) + " --writable " + tmp.path() + " ";
    const gdtest::HostRun list = gdtest::runHost(common + "--show-form list");
    ASSERT_EQ(list.code, 0) << list.out;
    std::vector<std::string> names;
    size_t at = 0;
    while (at < list.out.size()) {
        const size_t end = list.out.find('\n', at);
        const std::string line = list.out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? list.out.size() : end + 1;
        if (!line.empty() && line.find(' ') == std::string::npos && line.find('[') == std::string::npos)
            names.push_back(line);
    }
    ASSERT_GE(names.size(), 18u) << list.out;
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        const gdtest::HostRun r = gdtest::runHost(common + "--show-form " + n + " --frames 20");
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(r.out.find("[E]"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("cannot read"), std::string::npos) << r.out;
    }
}

// The widget showcase builds every one of the 24 widget types from its layout data with the real widget
// classes (none as the viewer's outline).
TEST(FormViewer, TheShowcaseBuildsEveryWidgetType) {
    gdtest::TempDir tmp;
    const gdtest::HostRun r = gdtest::runHost("--null-renderer --assets " + std::string(GD_ASSETS_DIR) + " --writable " +
                                              tmp.path() + " --show-form widgets --frames 20");
    ASSERT_EQ(r.code, 0) << r.out;
    std::string all = "form \"widgets\": widget types";
    for (int t = 0; t < 24; ++t) all += " " + std::to_string(t);
    EXPECT_NE(r.out.find(all + "; outlines: none"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[E]"), std::string::npos) << r.out;
}

// The title's PLAY button is the clip's picture, not a plain white box.
TEST(FormViewer, PlayIsDrawnFromItsClip) {
    gdtest::TempDir tmp;
    const std::string shots = tmp.path() + "shots";
    const gdtest::HostRun r = gdtest::runHost("--headless --assets " + std::string(GD_ASSETS_DIR) + " --writable " + tmp.path() +
                                              " --show-form cover --frames 40 --screenshot at=last --screenshot-dir " + shots);
    ASSERT_EQ(r.code, 0) << r.out;
    engine::Image img;
    ASSERT_TRUE(img.initWithImageFile(shots + "/last.png")) << r.out;
    // Element bt1 at design (210, 900, 300, 120); the frame is the 720 x 1280 design at the image's scale.
    const float s = float(img.getWidth()) / 720.f;
    int white = 0, probed = 0;
    for (int dx = -60; dx <= 60; dx += 20)
        for (int dy = -20; dy <= 20; dy += 10) {
            const int x = int((360 + dx) * s), y = int((960 + dy) * s);
            const uint8_t* p = img.getData().data() + (size_t(y) * size_t(img.getWidth()) + size_t(x)) * 4;
            ++probed;
            if (p[0] > 235 && p[1] > 235 && p[2] > 235) ++white;
        }
    EXPECT_LT(white, probed / 4) << white << " of " << probed << " probes are plain white";
}

}  // namespace
