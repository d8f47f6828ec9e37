// The mailbox in the host: the form viewer fills the reward pop-up "mail_get" with its sample list, a
// script collects a demo mail in the running game, whose pop-up a screenshot shows; a demo mail of each
// kind put into the save shows in "mail_box", a script takes one and then all, and --player-state shows
// the goods and the empty mailbox.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/image/Image.h"
#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

gdtest::HostRun runWithSdk(const std::string& args) {
    return gdtest::runHost("--null-renderer " + args, "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1");
}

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

TEST(HostMail, TheDemoMailsAreShownAndTakenAndThePlayerStateShowsTheGoods) {
    ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    gdtest::TempDir tmp;
    const std::string w = tmp.path() + "w";
    std::ofstream(tmp.file("seed.txt")) << "2 post 0\n3 post 1\n4 post 3\n5 post 7\n8 quit\n";
    const gdtest::HostRun seed = runWithSdk("--demo-scene --writable " + w + " --script " + tmp.file("seed.txt"));
    ASSERT_EQ(seed.code, 0) << seed.out;
    EXPECT_NE(seed.out.find("[frame 4] mailbox: 3 mails"), std::string::npos) << seed.out;
    EXPECT_NE(seed.out.find("post needs the kind 0, 1 or 3, not \"7\""), std::string::npos) << seed.out;

    // The mailbox of the saved mails; the first row taken, then all.
    // Between the takes the script closes the reward pop-up and the notice by their buttons.
    std::ofstream(tmp.file("take.txt")) << "50 take 0\n70 press bt1\n110 take all\n130 press bt1\n170 take 0\n180 quit\n";
    const gdtest::HostRun take =
        runWithSdk("--show-form mail_box:popup --writable " + w + " --script " + tmp.file("take.txt"));
    ASSERT_EQ(take.code, 0) << take.out;
    EXPECT_NE(take.out.find("mailbox: 3 mails"), std::string::npos) << take.out;
    EXPECT_NE(take.out.find("took 0: coins 500, 2 mails left"), std::string::npos) << take.out;
    EXPECT_NE(take.out.find("took all: coins 1100, 0 mails left"), std::string::npos) << take.out;
    EXPECT_NE(take.out.find("nothing to take at \"0\""), std::string::npos) << take.out;
    EXPECT_EQ(take.out.find("[E]"), std::string::npos) << take.out;

    const gdtest::HostRun state = runWithSdk("--writable " + w + " --player-state");
    ASSERT_EQ(state.code, 0) << state.out;
    EXPECT_NE(state.out.find("coins: 1100\n"), std::string::npos) << state.out;
    EXPECT_NE(state.out.find("mails: 0\n"), std::string::npos) << state.out;
}

}  // namespace
