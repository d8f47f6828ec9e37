// The settings store survives a process killed while it writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "support/TempDir.h"

namespace {

constexpr int kKeys = 300;

// Writes generation g into every key and flushes, forever.
[[noreturn]] void writerLoop(const std::string& path) {
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(path);
    for (int g = 1;; ++g) {
        for (int k = 0; k < kKeys; ++k)
            ud.setStringForKey("key" + std::to_string(k), std::to_string(g) + std::string(64, 'x'));
        ud.setIntegerForKey("generation", g);
        ud.flush();
    }
}

class SettingsKilledMidWrite : public ::testing::TestWithParam<int> {};

TEST_P(SettingsKilledMidWrite, OldOrNewFileSurvivesNeverAMixture) {
    gdtest::TempDir tmp;
    const std::string path = tmp.file("UserDefault.txt");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) writerLoop(path);
    // The kill lands while later writes run: wait for the first complete file (a loaded machine may be slow).
    for (int i = 0; i < 1000 && ::access(path.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    engine::Bytes raw;
    ASSERT_TRUE(engine::FileUtils::readRawFile(path, raw)) << "the writer never finished a first write";
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(path);
    const int g = ud.getIntegerForKey("generation", -1);
    ASSERT_GT(g, 0);
    std::set<std::string> values;
    for (int k = 0; k < kKeys; ++k) values.insert(ud.getStringForKey("key" + std::to_string(k)));
    ASSERT_EQ(values.size(), 1u) << "keys from different writes";
    EXPECT_EQ(*values.begin(), std::to_string(g) + std::string(64, 'x'));
    ud.setFilePath(tmp.file("other.txt"));  // let go of the folder
}

INSTANTIATE_TEST_SUITE_P(UserDefault, SettingsKilledMidWrite, ::testing::Values(20, 45, 90, 150));

TEST(UserDefaultFaults, DamagedFileKeepsWhatWasReadAndAFailedFlushKeepsChangesPending) {
    gdtest::TempDir tmp;
    const std::string path = tmp.file("s.txt");
    engine::Bytes text;
    const std::string body = "# settings v1\ni\tcoins\t30\nzz broken line\ni\tlater\t1\n";
    ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile(body, path));
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(path);
    EXPECT_EQ(ud.getIntegerForKey("coins"), 30);
    EXPECT_EQ(ud.getIntegerForKey("later"), 1);  // keys after the damage are read too
    EXPECT_EQ(engine::FileUtils::getInstance().getStringFromFile(path + ".damaged"), body);
    // A folder that does not exist: the write fails, the old file is untouched, the change waits.
    ud.setFilePath(tmp.file("missing/dir/s.txt"));
    ud.setIntegerForKey("coins", 31);
    EXPECT_FALSE(ud.flush());
    EXPECT_TRUE(ud.isDirty());
    ud.setFilePath(tmp.file("other.txt"));
}

TEST(UserDefaultFaults, MalformedLinesAreSkippedWithoutACrash) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<int> coinsExpected;  // nullopt: absent
    } cases[] = {
        {"good", "i\tcoins\t5\n", 5},
        {"no tabs", "i coins 5\n", std::nullopt},
        {"type of two letters", "ii\tcoins\t5\n", std::nullopt},
        {"unknown type", "q\tcoins\t5\n", std::nullopt},
        {"bad escape in a key", "i\tco\\ins\t5\n", std::nullopt},
        {"escape at the end of a string", "s\tname\tab\\\ni\tcoins\t5\n", 5},
        {"bad line before a good one", "zz\ni\tcoins\t6\n", 6},
        {"number with junk keeps its digits", "i\tcoins\t12abc\n", 12},
        {"huge number is clamped", "i\tcoins\t99999999999999999999\n", INT_MAX},
        {"huge negative number is clamped", "i\tcoins\t-99999999999999999999\n", INT_MIN},
        {"just below the int range is clamped", "i\tcoins\t-2147483649\n", INT_MIN},
        {"binary noise", std::string("i\tcoins\t7\n\x01\xff\x00\t\t\n", 14), 7},
        {"no newline at the end", "i\tcoins\t9", 9},
    };
    for (const auto& c : cases) {
        gdtest::TempDir tmp;
        const std::string path = tmp.file("s.txt");
        ASSERT_TRUE(engine::atomicWriteFile(path, c.text.data(), c.text.size()));
        auto& ud = engine::UserDefault::getInstance();
        ud.setFilePath(path);
        if (!c.coinsExpected) {
            EXPECT_FALSE(ud.hasKey("coins")) << c.name;
        } else {
            EXPECT_EQ(ud.getIntegerForKey("coins"), *c.coinsExpected) << c.name;
        }
        ud.setFilePath(tmp.file("other.txt"));
    }
}

TEST(UserDefaultFaults, NumbersOfOtherTypesReadAsClampedIntegers) {
    gdtest::TempDir tmp;
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(tmp.file("s.txt"));
    ud.setDoubleForKey("big", 1e300);
    ud.setDoubleForKey("small", -1e300);
    ud.setFloatForKey("nan", std::nanf(""));
    ud.setDoubleForKey("plain", 41.9);
    EXPECT_EQ(ud.getIntegerForKey("big"), 2147483647);
    EXPECT_EQ(ud.getIntegerForKey("small"), -2147483647 - 1);
    EXPECT_EQ(ud.getIntegerForKey("nan"), 0);
    EXPECT_EQ(ud.getIntegerForKey("plain"), 41);
    ud.setFilePath(tmp.file("other.txt"));
}

// A value stored as one type and read as another: what older saves and their readers rely on.
TEST(UserDefaultFaults, ValuesReadAcrossTypes) {
    using UD = engine::UserDefault;
    struct Case {
        const char* name;
        std::function<void(UD&)> store;
        bool asBool;
        int asInt;
        const char* asText;
    } cases[] = {
        {"text 1", [](UD& u) { u.setStringForKey("k", "1"); }, true, 1, "1"},
        {"text true", [](UD& u) { u.setStringForKey("k", "true"); }, true, 0, "true"},
        {"text 0", [](UD& u) { u.setStringForKey("k", "0"); }, false, 0, "0"},
        {"text with junk", [](UD& u) { u.setStringForKey("k", "12abc"); }, false, 12, "12abc"},
        {"bool true", [](UD& u) { u.setBoolForKey("k", true); }, true, 1, "true"},
        {"bool false", [](UD& u) { u.setBoolForKey("k", false); }, false, 0, "false"},
        {"negative int", [](UD& u) { u.setIntegerForKey("k", -12); }, true, -12, "-12"},
        {"int 0", [](UD& u) { u.setIntegerForKey("k", 0); }, false, 0, "0"},
        {"float", [](UD& u) { u.setFloatForKey("k", 2.5f); }, true, 2, "2.5"},
        {"double 0", [](UD& u) { u.setDoubleForKey("k", 0.0); }, false, 0, "0"},
    };
    gdtest::TempDir tmp;
    auto& ud = UD::getInstance();
    ud.setFilePath(tmp.file("s.txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ud.deleteValueForKey("k");
        c.store(ud);
        EXPECT_EQ(ud.getBoolForKey("k", !c.asBool), c.asBool);
        EXPECT_EQ(ud.getIntegerForKey("k", 999), c.asInt);
        EXPECT_EQ(ud.getStringForKey("k", "default"), c.asText);
    }
    ud.setFilePath(tmp.file("other.txt"));
}

TEST(UserDefaultFaults, ChangesReachTheDiskAtTheEndOfTheTick) {
    gdtest::TempDir tmp;
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(tmp.file("s.txt"));
    auto& d = engine::Director::getInstance();
    d.reset();
    ud.setIntegerForKey("coins", 77);
    engine::Bytes raw;
    EXPECT_FALSE(engine::FileUtils::readRawFile(tmp.file("s.txt"), raw));
    d.tick(1.f / 60);
    ASSERT_TRUE(engine::FileUtils::readRawFile(tmp.file("s.txt"), raw));
    EXPECT_NE(std::string(raw.begin(), raw.end()).find("coins\t77"), std::string::npos);
    EXPECT_FALSE(ud.isDirty());
    d.reset();
    ud.setFilePath(tmp.file("other.txt"));
}

}  // namespace
