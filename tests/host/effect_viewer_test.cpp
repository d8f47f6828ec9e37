// The host's effect viewer as a program: --show-effect NAME plays a demo effect, "list" prints the names,
// and an unknown name or an unreadable effects file gives an error line and a failing exit code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

using gdtest::HostRun;

const std::string& kHost = gdtest::hostProgram();
const std::string kAssets = GD_ASSETS_DIR;

HostRun host(const std::string& args) { return gdtest::runHost("--null-renderer " + args); }

TEST(EffectViewer, PlaysListsAndRefuses) {
    ASSERT_TRUE(std::ifstream(kHost).good()) << "the host is not built at " << kHost;
    gdtest::TempDir tmp;
    const std::string common = "--assets " + kAssets + " --writable " + tmp.path() + " ";
    HostRun play = host(common + "--show-effect vic --frames 90");
    EXPECT_EQ(play.code, 0) << play.out;
    EXPECT_NE(play.out.find("effect \"vic\""), std::string::npos) << play.out;
    EXPECT_NE(play.out.find("scene: EffectViewer"), std::string::npos) << play.out;
    HostRun list = host(common + "--show-effect list");
    EXPECT_EQ(list.code, 0) << list.out;
    EXPECT_NE(list.out.find("\nvic\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\n4xiao_shu_new\n"), std::string::npos);
    HostRun unknown = host(common + "--show-effect no_such_effect --frames 2");
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.out.find("no such effect"), std::string::npos) << unknown.out;
    // An assets folder whose effects file is damaged.
    gdtest::TempDir bad;
    ASSERT_EQ(std::system(("mkdir -p " + bad.file("ParticleEx")).c_str()), 0);
    std::ofstream(bad.file("ParticleEx/particle.bin"), std::ios::binary).write("\x00\x6a\x00\x01", 4);
    HostRun damaged = host("--assets " + bad.path() + " --writable " + tmp.path() + " --show-effect vic --frames 2");
    EXPECT_EQ(damaged.code, 1);
    EXPECT_NE(damaged.out.find("missing or damaged"), std::string::npos) << damaged.out;
}

}  // namespace
