// The host's form viewer as a program: --show-form NAME builds a demo form (also as a pop-up over a
// blurred picture), "list" prints the names, and an unknown name or missing layout files fail clearly.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/HostRun.h"
#include "support/TempDir.h"

namespace {

TEST(FormViewer, ShowsListsAndRefuses) {
    ASSERT_TRUE(std::ifstream(gdtest::hostProgram()).good()) << "the host is not built at " << gdtest::hostProgram();
    gdtest::TempDir tmp;
    const std::string common = "--null-renderer --assets " + std::string(GD_ASSETS_DIR) + " --writable " + tmp.path() + " ";
    gdtest::HostRun run = gdtest::runHost(common + "--show-form battleui_b --frames 30");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("form \"battleui_b\": 10 elements"), std::string::npos) << run.out;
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

}  // namespace
