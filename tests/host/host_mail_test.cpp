// The host puts a demo mail of each kind into the save, shows them in "mail_box", takes one and then
// all from its script, and --player-state shows the goods and the empty mailbox.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

gdtest::HostRun runWithSdk(const std::string& args) {
    return gdtest::runHost("--null-renderer " + args, "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1");
}

TEST(HostMail, TheDemoMailsAreShownAndTakenAndThePlayerStateShowsTheGoods) {
    ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    gdtest::TempDir tmp;
    const std::string w = tmp.path() + "w";
    std::ofstream(tmp.file("seed.txt")) << "2 mail 0\n3 mail 1\n4 mail 3\n5 mail 7\n8 quit\n";
    const gdtest::HostRun seed = runWithSdk("--demo-scene --writable " + w + " --script " + tmp.file("seed.txt"));
    ASSERT_EQ(seed.code, 0) << seed.out;
    EXPECT_NE(seed.out.find("[frame 4] mailbox: 3 mails"), std::string::npos) << seed.out;
    EXPECT_NE(seed.out.find("mail needs the kind 0, 1 or 3, not \"7\""), std::string::npos) << seed.out;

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
