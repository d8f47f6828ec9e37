// The road gift's, the item tip's and the wardrobe's forms in the host: --show-form of each builds the
// form with its class and no error, and the Christmas gift bought by the demo script through the game's
// own start-up leaves costume 1 unlocked and worn in the save that a second start reads.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

TEST(HostRoadGift, EveryFormShowsWithoutAnError) {
    ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    gdtest::TempDir tmp;
    const std::string common = "--null-renderer --frames 30 --writable " + tmp.path() + "w ";
    for (const char* form : {"roadgift", "road_view", "dailygift", "tips_1", "war_conf", "wardrobe", "war_option",
                             "war_help", "war_gift"}) {
        SCOPED_TRACE(form);
        const gdtest::HostRun run = gdtest::runHost(common + "--show-form " + form + ":popup");
        ASSERT_EQ(run.code, 0) << run.out;
        EXPECT_NE(run.out.find("road gift forms: a chain in memory"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(std::string("form \"") + form + "\" (pop-up)"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("[E]"), std::string::npos) << run.out;
    }
    const gdtest::HostRun view = gdtest::runHost(common + "--show-form road_view:popup");
    EXPECT_NE(view.out.find("road_view: stage 1, 2 rewards"), std::string::npos) << view.out;
}

TEST(HostRoadGift, TheChristmasGiftScriptWearsCostumeOneAfterARestart) {
    ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    gdtest::TempDir tmp;
    const std::string env = "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1";
    const std::string common = "--null-renderer --writable " + tmp.path() + "w ";
    const std::string script = std::string(GD_SOURCE_DIR) + "/host/scripts/christmas_gift.txt";
    const gdtest::HostRun run = gdtest::runHost(common + "--frames 600 --script " + script, env);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("form: war_gift open"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("shop: purchase 110 succeeded"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("press: bt2 of war_conf"), std::string::npos) << run.out;
    const gdtest::HostRun state = gdtest::runHost(common + "--player-state", env);
    EXPECT_NE(state.out.find("costume: 1 of 2 (Christmas outfit) worn, unlocked 0 1"), std::string::npos) << state.out;
}

}  // namespace
