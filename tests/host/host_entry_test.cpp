// The level entry form in the host on the save of its writable folder: --show-form standby_b for a level,
// the play button tapped by a script starts the level (one energy unit spent and the level paid), and at
// energy 0 the same tap opens the energy shop and spends nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

TEST(HostEntry, PlayStartsTheLevelAndWithoutEnergyOpensTheShop) {
    ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    gdtest::TempDir tmp;
    const std::string common = "--null-renderer --writable " + tmp.path() + "w ";
    // The play button of the panel (design points, y up).
    std::ofstream(tmp.file("play.txt")) << "30 tap 360 335\n120 quit\n";
    const gdtest::HostRun run = gdtest::runHost(common + "--show-form standby_b:popup --entry-level 4 --entry-energy 1 --script " +
                                                tmp.file("play.txt"));
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("entry: \"standby_b\" for level 4"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("scene: GameScene"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("entry: level 4 started, energy 0, paid"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("[E]"), std::string::npos) << run.out;

    const gdtest::HostRun empty = gdtest::runHost(common + "--show-form standby_b:popup --entry-level 2 --entry-energy 0 --script " +
                                                  tmp.file("play.txt"));
    ASSERT_EQ(empty.code, 0) << empty.out;
    EXPECT_NE(empty.out.find("entry: no energy, the energy shop opened"), std::string::npos) << empty.out;
    EXPECT_EQ(empty.out.find("started"), std::string::npos) << empty.out;
    EXPECT_EQ(empty.out.find("[E]"), std::string::npos) << empty.out;
    const gdtest::HostRun state = gdtest::runHost(common + "--player-state");
    EXPECT_NE(state.out.find("energy: 0"), std::string::npos) << state.out;

    const gdtest::HostRun bad = gdtest::runHost(common + "--show-form standby_b --entry-level 999 --frames 2");
    EXPECT_EQ(bad.code, 2) << bad.out;
}

}  // namespace
