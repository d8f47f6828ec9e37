// The host buys a product and watches a video from its script through the desktop stand-in of the
// platform SDK, and --player-state shows what was granted.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace {

const std::string kHost = std::string(GD_TOOLS_BIN_DIR) + "/../host/glimmerdeep";

std::string run(const std::string& args, int& code) {
    // The embedded JVM handles its own signals and keeps memory until exit.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1 " + kHost +
                            " --null-renderer " + args + " 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int st = ::pclose(p);
    code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

TEST(HostShop, AScriptBuysAProductAndWatchesAVideoAndThePlayerStateShowsIt) {
    ASSERT_TRUE(std::ifstream(kHost).good()) << "the host is not built at " << kHost;
    gdtest::TempDir tmp;
    std::ofstream(tmp.file("script.txt")) << "10 buy 60\n12 buy 105\n20 video 3\n40 quit\n";
    int code = -1;
    const std::string out = run("--writable " + tmp.path() + "w --script " + tmp.file("script.txt"), code);
    ASSERT_EQ(code, 0) << out;
    if (out.find("platform SDK: none") != std::string::npos) FAIL() << "the host started no platform SDK:\n" << out;
    EXPECT_NE(out.find("[frame 11] shop: purchase 60 succeeded, coins 1000"), std::string::npos) << out;
    EXPECT_NE(out.find("[frame 13] shop: purchase 105 succeeded, coins 5000"), std::string::npos) << out;
    EXPECT_NE(out.find("[frame 21] shop: video 3 watched, videos watched 1"), std::string::npos) << out;

    const std::string state = run("--writable " + tmp.path() + "w --player-state", code);
    ASSERT_EQ(code, 0) << state;
    EXPECT_NE(state.find("coins: 5000\n"), std::string::npos) << state;
    EXPECT_NE(state.find("boosters: hammer 3, cross 3, colour 3,"), std::string::npos) << state;
    EXPECT_NE(state.find("ads: removed by a purchase"), std::string::npos) << state;
    EXPECT_NE(state.find("first value gift (104) sold, first super gift (105) sold"), std::string::npos) << state;
    EXPECT_NE(state.find("rewarded videos watched: 1 (today 1)"), std::string::npos) << state;
}

TEST(HostShop, ABadShopCommandIsRefusedWithItsLine) {
    gdtest::TempDir tmp;
    std::ofstream(tmp.file("script.txt")) << "10 buy\n";
    int code = -1;
    const std::string out = run("--writable " + tmp.path() + "w --script " + tmp.file("script.txt"), code);
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find("line 1: buy takes 1 argument(s)"), std::string::npos) << out;
}

}  // namespace
