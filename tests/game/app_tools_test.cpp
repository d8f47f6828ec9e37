// The game's list splitting, number texts and random helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Tools.h"
#include "engine/base/Clock.h"

namespace {

using V = std::vector<std::string>;

TEST(GameTools, SplittingTable) {
    struct Case {
        std::string text;
        const char* sep;
        V components;  // componentsSeparatedByString
        V split;       // Tools::split
        // This parser keeps empty pieces in front of a separator and drops only an empty tail:
        // ",a,,b," gives "", "a", "", "b". The other two drop every empty piece.
        V parsed;      // parseStringWith... of the same separator character
    };
    const std::vector<Case> cases = {
        {"3,5,8,", ",", {"3", "5", "8"}, {"3", "5", "8"}, {"3", "5", "8"}},
        {",,,", ",", {}, {}, {"", "", ""}},
        {",a,,b,", ",", {"a", "b"}, {"a", "b"}, {"", "a", "", "b"}},
        {"", ",", {}, {}, {}},
        {"a|b|", "|", {"a", "b"}, {"a", "b"}, {"a", "b"}},
        {"|a", "|", {"a"}, {"a"}, {"", "a"}},
        {"1:2", ":", {"1", "2"}, {"1", "2"}, {"1", "2"}},
        {"x;y;", ";", {"x", "y"}, {"x", "y"}, {"x", "y"}},
        {"a b", " ", {"a", "b"}, {"a", "b"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " by " + c.sep);
        EXPECT_EQ(Tools::componentsSeparatedByString(c.text, c.sep), c.components);
        EXPECT_EQ(Tools::split(c.text, c.sep), c.split);
        // Fresh for each row, because the parsers append to the vector and never clear it.
        V out;
        switch (c.sep[0]) {
            case '|':
                Tools::parseStringWithComma(c.text, out);
                break;
            case ',':
                Tools::parseStringWithDouhao(c.text, out);
                break;
            case ':':
                Tools::parseStringWithMaohao(c.text, out);
                break;
            case ';':
                Tools::parseStringWithFenhao(c.text, out);
                break;
            // No parser for a space is tried here, so `continue` skips the last check and that
            // row's empty `parsed` is never compared.
            default:
                continue;
        }
        EXPECT_EQ(out, c.parsed);
    }
    // An empty separator gives the whole text; a multi-character one is matched whole.
    EXPECT_EQ(Tools::componentsSeparatedByString("a,b", ""), V{"a,b"});
    EXPECT_EQ(Tools::componentsSeparatedByString("a,b", nullptr), V{"a,b"});
    // Empty text gives no pieces at all, even where an empty separator would return the whole
    // text.
    EXPECT_EQ(Tools::componentsSeparatedByString("", ""), V{});
    EXPECT_EQ(Tools::componentsSeparatedByString("a::b:c", "::"), (V{"a", "b:c"}));
    // `split` takes its separator as a set of characters, so both ',' and ';' cut, while "::"
    // above leaves the single colon in "b:c" alone.
    EXPECT_EQ(Tools::split("a,b;c", ",;"), (V{"a", "b", "c"}));
    V appended{"keep"};
    Tools::parseStringWithDouhao("1,2", appended);
    EXPECT_EQ(appended, (V{"keep", "1", "2"}));
}

TEST(GameTools, NumberTexts) {
    struct Case {
        std::string digits, grouped;
    };
    for (const auto& c :
         std::vector<Case>{{"1234567", "1:234:567"}, {"123", "123"}, {"1234", "1:234"}, {"", ""}}) {
        // The grouping is done in place, so the buffer needs room for the added colons. Zero
        // filling supplies the terminator that `std::copy` does not write.
        char buf[100] = {};
        std::copy(c.digits.begin(), c.digits.end(), buf);
        Tools::changeNum(buf);
        EXPECT_EQ(std::string(buf), c.grouped);
    }
    // 90 digits make 30 groups and so 29 colons. The vector below holds just 91 bytes, so any
    // growth would write past its end.
    std::string tooLong(90, '9');  // 90 digits grow to 119 characters: left as they are
    std::vector<char> big(tooLong.begin(), tooLong.end());
    big.push_back('\0');
    Tools::changeNum(big.data());
    EXPECT_EQ(std::string(big.data()), tooLong);
    EXPECT_EQ(Tools::converterTime(59), "00:59");
    // 3661 is 3600 + 60 + 1. The hour appears only from 3600 up and is not padded.
    EXPECT_EQ(Tools::converterTime(3661), "1:01:01");
    EXPECT_EQ(Tools::converterTime(600), "10:00");
    EXPECT_EQ(Tools::converterString(1, -2, 3), "1_-2_3");
}

TEST(GameTools, RandomHelpers) {
    std::srand(99);
    EXPECT_EQ(Tools::RandNum(4, 4), 4);
    EXPECT_EQ(Tools::nextValue(0), 0);
    // A chance equal to the total is certain. With a total of 0 the sign decides: 1 passes, -1
    // fails.
    EXPECT_TRUE(Tools::canHappen(5, 5));
    EXPECT_TRUE(Tools::canHappen(1, 0));
    EXPECT_FALSE(Tools::canHappen(0, 10));
    EXPECT_FALSE(Tools::canHappen(-1, 0));
    // These show that both ends of the half-open range, 10 and 12, really come up; the bounds
    // checks alone would pass on a constant.
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Tools::RandNum(10, 13);
        EXPECT_GE(v, 10);
        EXPECT_LT(v, 13);
        sawLow |= v == 10;
        sawHigh |= v == 12;
        // Swapped bounds give the same range, still without 13.
        int r = Tools::RandNum(13, 10);
        EXPECT_GE(r, 10);
        EXPECT_LT(r, 13);
    }
    EXPECT_TRUE(sawLow && sawHigh);

    engine::WallClock::setOverride([] { return 1700000000.0; });
    std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8};
    Tools::randomVec(v);
    std::vector<int> w{1, 2, 3, 4, 5, 6, 7, 8};
    Tools::randomVec(w);
    EXPECT_EQ(v, w);  // reseeded from the same clock: the same shuffle
    // Sorting back to 1..8 proves that the shuffle neither loses nor repeats an element.
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<int> empty;
    Tools::randomVec(empty);
    // The override is global and would otherwise outlast this test.
    engine::WallClock::setOverride(nullptr);
}

TEST(GameTools, StepAngles) {
    struct P {
        float x, y;
    };
    struct Case {
        P to;
        float angle;
    };
    // Angles are in degrees with the sign of y turned round: (1, 1) gives -45, not 45. Coinciding
    // points give -90, where a plain `atan2` would give 0.
    for (const auto& c : std::vector<Case>{{{1, 0}, 0.f},
                                           {{0, 0}, -90.f},
                                           {{-1, 0}, 180.f},
                                           {{0, -1}, 90.f},
                                           {{0, 1}, -90.f},
                                           {{1, 1}, -45.f}}) {
        EXPECT_NEAR(Tools::getAngle(P{0, 0}, c.to), c.angle, 1e-4) << c.to.x << "," << c.to.y;
    }
}

}  // namespace
