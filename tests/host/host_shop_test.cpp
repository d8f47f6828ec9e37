// The host buys a product and watches a video from its script through the desktop stand-in of the
// platform SDK, and --player-state shows what was granted.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

// With the embedded JVM, which handles its own signals and keeps memory until exit.
gdtest::HostRun runWithSdk(const std::string& args) {
    return gdtest::runHost("--null-renderer " + args, "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1");
}

TEST(HostShop, AScriptBuysAProductAndWatchesAVideoAndThePlayerStateShowsIt) {
    ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    gdtest::TempDir tmp;
    std::ofstream(tmp.file("script.txt")) << "10 buy 60\n12 buy 105\n20 video 3\n40 quit\n";
    const gdtest::HostRun run = runWithSdk("--demo-scene --writable " + tmp.path() + "w --script " + tmp.file("script.txt"));
    ASSERT_EQ(run.code, 0) << run.out;
    if (run.out.find("platform SDK: none") != std::string::npos) FAIL() << "the host started no platform SDK:\n" << run.out;
    EXPECT_NE(run.out.find("[frame 11] shop: purchase 60 succeeded, coins 1000"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[frame 13] shop: purchase 105 succeeded, coins 5000"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[frame 21] shop: video 3 watched, videos watched 1"), std::string::npos) << run.out;

    const gdtest::HostRun state = runWithSdk("--writable " + tmp.path() + "w --player-state");
    ASSERT_EQ(state.code, 0) << state.out;
    EXPECT_NE(state.out.find("coins: 5000\n"), std::string::npos) << state.out;
    EXPECT_NE(state.out.find("boosters: hammer 3, cross 3, colour 3,"), std::string::npos) << state.out;
    EXPECT_NE(state.out.find("ads: removed by a purchase"), std::string::npos) << state.out;
    EXPECT_NE(state.out.find("first value gift (104) sold, first super gift (105) sold"), std::string::npos) << state.out;
    EXPECT_NE(state.out.find("rewarded videos watched: 1 (today 1)"), std::string::npos) << state.out;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The script's purchase goes through the game's own start-up: bought in the first frame, the stand-in's
// answer comes while the preload runs, waits in the bridge and in the payment object's early queue, and
// is granted once after the player data has loaded; the game confirms the order after the save. In the
// next starts the stand-in delivers an order it holds as unconfirmed again: granted once if the save
// does not know it, nothing if it does.
TEST(HostShop, APurchaseDuringTheGamesStartUpIsGrantedOnceAndConfirmed) {
    ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    gdtest::TempDir tmp;
    const std::string w = tmp.path() + "w";
    std::ofstream(tmp.file("script.txt")) << "1 buy 60\n2 video 3\n150 quit\n";
    const gdtest::HostRun run = runWithSdk("--writable " + w + " --script " + tmp.file("script.txt"));
    ASSERT_EQ(run.code, 0) << run.out;
    if (run.out.find("platform SDK: none") != std::string::npos) FAIL() << "the host started no platform SDK:\n" << run.out;
    const size_t early = run.out.find("shop: purchase 60 succeeded, granted once the player data is loaded");
    EXPECT_NE(early, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("confirmed"), std::string::npos) << run.out;
    EXPECT_EQ(fileText(w + "/sdk-orders.txt"), "") << "the order was not confirmed";
    gdtest::HostRun state = runWithSdk("--writable " + w + " --player-state");
    EXPECT_NE(state.out.find("coins: 1000\n"), std::string::npos) << state.out;
    EXPECT_NE(state.out.find("purchases waiting for their grant: 0\n"), std::string::npos) << state.out;
    EXPECT_NE(run.out.find("shop: video 3 watched, counted once the player data is loaded"), std::string::npos) << run.out;
    EXPECT_NE(state.out.find("rewarded videos watched: 1 (today 1)"), std::string::npos) << state.out;

    // An order the stand-in holds unconfirmed (the game was killed before it confirmed): granted once.
    std::ofstream(w + "/sdk-orders.txt") << "desktop-lost-1\t60\n";
    std::ofstream(tmp.file("quit.txt")) << "150 quit\n";
    const gdtest::HostRun again = runWithSdk("--writable " + w + " --script " + tmp.file("quit.txt"));
    ASSERT_EQ(again.code, 0) << again.out;
    EXPECT_NE(again.out.find("delivered again at start (order desktop-lost-1"), std::string::npos) << again.out;
    EXPECT_EQ(fileText(w + "/sdk-orders.txt"), "");
    state = runWithSdk("--writable " + w + " --player-state");
    EXPECT_NE(state.out.find("coins: 2000\n"), std::string::npos) << state.out;

    // The same order once more (its confirmation was lost): the save knows it, nothing is granted.
    std::ofstream(w + "/sdk-orders.txt") << "desktop-lost-1\t60\n";
    const gdtest::HostRun third = runWithSdk("--writable " + w + " --script " + tmp.file("quit.txt"));
    ASSERT_EQ(third.code, 0) << third.out;
    EXPECT_EQ(fileText(w + "/sdk-orders.txt"), "");
    state = runWithSdk("--writable " + w + " --player-state");
    EXPECT_NE(state.out.find("coins: 2000\n"), std::string::npos) << state.out;
}

// The game's own shop forms from the script: a tap on the value gift's row in "shop" buys it, the
// purchase notice and the shop are closed, "watchad" plays its video; the stand-in answers each and
// --player-state shows the goods and the sold flag.
TEST(HostShop, TheShopAndTheFreeCoinsFormSellThroughTheirButtons) {
    ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    gdtest::TempDir tmp;
    const std::string w = tmp.path() + "w";
    std::ofstream(tmp.file("script.txt")) << "100 form shop\n170 tap 530 783\n330 press bt1\n360 press bt1\n"
                                             "400 form watchad\n440 press bt2\n442 press bt2\n800 quit\n";
    const gdtest::HostRun run = runWithSdk("--realtime --writable " + w + " --script " + tmp.file("script.txt"));
    ASSERT_EQ(run.code, 0) << run.out;
    if (run.out.find("platform SDK: none") != std::string::npos) FAIL() << "the host started no platform SDK:\n" << run.out;
    EXPECT_NE(run.out.find("form: shop open"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("purchase 100 started"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("press: bt1 of tips_3"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("press: bt1 of shop"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("rewarded video freevideo (6) finished"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("rewarded video freevideo (6) plays", run.out.find("rewarded video freevideo (6) plays") + 1),
              std::string::npos) << "one video for two taps:\n" << run.out;
    EXPECT_EQ(run.out.find("[E]"), std::string::npos) << run.out;

    const gdtest::HostRun state = runWithSdk("--writable " + w + " --player-state");
    ASSERT_EQ(state.code, 0) << state.out;
    EXPECT_NE(state.out.find("coins: 2010\n"), std::string::npos) << state.out;
    EXPECT_NE(state.out.find("value gift (100) sold"), std::string::npos) << state.out;
    EXPECT_NE(state.out.find("rewarded videos watched: 1 (today 1)"), std::string::npos) << state.out;
}

TEST(HostShop, ABadShopCommandIsRefusedWithItsLine) {
    gdtest::TempDir tmp;
    std::ofstream(tmp.file("script.txt")) << "10 buy\n";
    const gdtest::HostRun run = gdtest::runHost("--null-renderer --writable " + tmp.path() + "w --script " + tmp.file("script.txt"));
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.out.find("line 1: buy takes 1 argument(s)"), std::string::npos) << run.out;
}

}  // namespace
