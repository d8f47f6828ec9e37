// The failure idiom: a refusal logs its reason with the file and line that refused, keeps it when asked,
// and returns false; a broken contract aborts a debug build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"

namespace {

struct Refusals {
    std::string kept;
    bool checkCount(int n) {
        GD_FAIL_IF(n > 3, "count %d is above %d", n, 3);
        return true;
    }
    bool keepReason(const char* what) { return GD_FAIL_KEEP("reader x", &kept, "bad %s", what); }
};

TEST(Fail, RefusalsLogTheReasonWithTheirPlaceAndReturnFalse) {
    std::vector<std::string> errors;
    engine::setLogSink([&](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) errors.push_back(line);
    });
    Refusals r;
    EXPECT_TRUE(r.checkCount(3));
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(r.checkCount(4));
    const int failLine = __LINE__ - 15;  // the GD_FAIL_IF above
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "count 4 is above 3 (foundation_fail_test.cpp:" + std::to_string(failLine) + ")");
    EXPECT_FALSE(r.keepReason("header"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].rfind("reader x: bad header (foundation_fail_test.cpp:", 0), 0u) << errors[1];
    EXPECT_EQ("reader x: " + r.kept, errors[1]);
    const std::string longText(2000, 'a');  // no fixed buffer cuts a long reason
    EXPECT_FALSE(GD_FAIL("%s", longText.c_str()));
    EXPECT_NE(errors.back().find(longText + " ("), std::string::npos);
    engine::setLogSink(nullptr);
}

#ifndef NDEBUG
TEST(FailDeathTest, ABrokenContractAbortsADebugBuild) {
    int callers = 0;
    GD_ASSERT(callers == 0);
    EXPECT_DEATH(GD_ASSERT(callers == 1), "contract broken: callers == 1");
}
#endif

}  // namespace
