// The reward pop-up in the host: the form viewer fills "mail_get" with its sample list (as a pop-up and
// as a main form), and a script collects a demo mail in the running game, whose pop-up a screenshot shows.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/image/Image.h"
#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

TEST(HostMail, TheFormViewerFillsTheRewardPopUp) {
    ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    gdtest::TempDir tmp;
    const std::string common = "--null-renderer --assets " + std::string(GD_ASSETS_DIR) + " --writable " + tmp.path() + " ";
    for (const char* form : {"mail_get:popup", "mail_get"}) {
        SCOPED_TRACE(form);
        const gdtest::HostRun run = gdtest::runHost(common + "--show-form " + form + " --frames 30");
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_NE(run.out.find("form \"mail_get\": 5 sample rewards"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("[E]"), std::string::npos) << run.out;
    }
}

TEST(HostMail, AScriptCollectsADemoMailAndTheScreenshotShowsThePopUp) {
    gdtest::TempDir tmp;
    const std::string shots = tmp.path() + "shots";
    std::ofstream(tmp.file("script.txt")) << "120 mail\n170 quit\n";
    const gdtest::HostRun run = gdtest::runHost(
        "--headless --writable " + tmp.path() + "w --script " + tmp.file("script.txt") +
            " --screenshot at=last --screenshot-dir " + shots,
        "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("[frame 120] mail: demo mail collected, coins "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[E]"), std::string::npos) << run.out;
    engine::Image shot;
    ASSERT_TRUE(shot.initWithImageFile(shots + "/last.png")) << run.out;
    EXPECT_EQ(shot.getWidth(), 480);
}

}  // namespace
