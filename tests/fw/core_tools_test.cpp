// Framework tools: number parsing and printing, splitting, math helpers, MD5, the configuration record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "qelCore/config/GlobleConfig.h"
#include "engine/base/MainThreadQueue.h"
#include "qelCore/tools/MD5.h"
#include "qelCore/tools/Math.h"
#include "qelCore/tools/Tools.h"

namespace {

// Math::getAngle and Math::getRotation take this local type directly, so they must stay generic
// over the point type and rely on nothing beyond float x and y.
struct P {
    float x, y;
};

TEST(FwTools, NumberParsingTable) {
    struct Case {
        std::string text;
        int i;
        unsigned u;
        float f;
    };
    // The longest numeric prefix is parsed after leading spaces are skipped, and text without one
    // gives 0. "1.23457e+06" is 1 as an integer, since parsing stops at the point, while the float
    // parser also reads the exponent. "-7" wraps as unsigned to 4294967296 - 7 = 4294967289.
    // "4294967295" fits unsigned but is clamped to the largest int.
    const std::vector<Case> cases = {
        {"12abc", 12, 12u, 12.f},
        {"abc", 0, 0u, 0.f},
        {" 2.5", 2, 2u, 2.5f},
        {"", 0, 0u, 0.f},
        {"-7", -7, 4294967289u, -7.f},
        {"1.23457e+06", 1, 1u, 1234570.f},
        {"4294967295", std::numeric_limits<int>::max(), 4294967295u, 4294967295.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fw::Tools::toInt(c.text), c.i);
        EXPECT_EQ(fw::Tools::toUInt(c.text), c.u);
        EXPECT_FLOAT_EQ(fw::Tools::toFloat(c.text), c.f);
    }
    // This is 2^64 - 1, which would lose digits if the value passed through a double or a 32-bit
    // type.
    EXPECT_EQ(fw::Tools::toUInt64("18446744073709551615"), 18446744073709551615ull);
}

// The gap between 0 and 2 lets the test tell the stored value from the position: Read must print
// as "2", not "1".
enum class MailState { Unread = 0, Read = 2 };

TEST(FwTools, ToStringUsesDefaultStreamFormatting) {
    // Default formatting keeps six significant digits, so printing is lossy: parsing this text
    // back gives 1234570, as in the parsing table.
    EXPECT_EQ(fw::Tools::toString(1234567.0f), "1.23457e+06");
    EXPECT_EQ(fw::Tools::toString(0.1f), "0.1");
    EXPECT_EQ(fw::Tools::toString(-3), "-3");
    EXPECT_EQ(fw::Tools::toString(4000000000u), "4000000000");
    EXPECT_EQ(fw::Tools::toString(static_cast<unsigned short>(7)), "7");
    EXPECT_EQ(fw::Tools::toString("text"), "text");
    EXPECT_EQ(fw::Tools::toString(MailState::Read), "2");
}

TEST(FwTools, SplitKeepsEmptyPieces) {
    struct Case {
        std::string s, delims;
        std::vector<std::string> pieces;
    };
    // N separators give N + 1 pieces: the four commas in ",a,,b," yield five, three of them empty.
    // The delimiters are a set of characters, so ",;" cuts at either one, and an empty set leaves
    // the text whole.
    const std::vector<Case> cases = {
        {",a,,b,", ",", {"", "a", "", "b", ""}},
        {"", ",", {""}},
        {"a;b,c", ",;", {"a", "b", "c"}},
        {"abc", "", {"abc"}},
        {"abc", ",", {"abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(fw::Tools::split(c.s, c.delims), c.pieces);
        // The old element must vanish, because this overload replaces the contents of the output
        // vector, whereas splitInto appends.
        std::vector<std::string> out{"stale"};
        fw::Tools::split(c.s, c.delims, out);
        EXPECT_EQ(out, c.pieces);
    }
}

TEST(FwTools, PushedFunctionsRunOnTheNextDrainInOrder) {
    auto& q = engine::MainThreadQueue::getInstance();
    // The queue is shared by the whole process, so functions left by another test would otherwise
    // run in the drain below.
    q.clear();
    std::vector<int> order;
    fw::Tools::pushFunctionToTavoThread([&] { order.push_back(1); });
    fw::Tools::pushFunctionToTavoThread([&] { order.push_back(2); });
    // Pushing must not run the function at once, even when the caller is already on the draining
    // thread.
    EXPECT_TRUE(order.empty());
    q.drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(MathTools, RandomDrawsStayInRange) {
    // A fixed seed makes a failing draw repeatable.
    std::srand(12345);
    EXPECT_EQ(Math::random(3, 3), 3);
    EXPECT_EQ(Math::random(0), 0);
    for (int i = 0; i < 2000; ++i) {
        // The integer range excludes its upper bound, so 2 to 5 yields 2, 3 or 4. The float form
        // below may return its upper bound.
        int a = Math::random(2, 5);
        EXPECT_GE(a, 2);
        EXPECT_LT(a, 5);
        int b = Math::random(5, 2);  // reversed bounds stay between them
        EXPECT_GE(b, 2);
        EXPECT_LT(b, 5);
        float f = Math::random(1.f, 2.f);
        EXPECT_GE(f, 1.f);
        EXPECT_LE(f, 2.f);
    }
    // random(0) does not draw: the sequence after it is unchanged.
    std::srand(7);
    // This is the reference draw. If random(0) consumed a value, the rand() call after it would
    // return the second number of the sequence instead.
    int first = std::rand();
    std::srand(7);
    Math::random(0);
    EXPECT_EQ(std::rand(), first);
}

TEST(MathTools, AnglesTable) {
    struct Case {
        P to;
        float angle;
    };
    // Angles are in degrees, run from 0 downwards and do not jump to positive values: (0, 1) is
    // -90 and (0, -1) is -270 rather than 90. For (1, -1) the mathematical angle is -45, or 315
    // after adding a turn, and negating that gives -315.
    const std::vector<Case> cases = {{{1, 1}, -45.f},    {{-1, 0}, -180.f}, {{0, -1}, -270.f},
                                     {{0, 1}, -90.f},    {{1, 0}, 0.f},     {{-1, 1}, -135.f},
                                     {{-1, -1}, -225.f}, {{1, -1}, -315.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.to.x) + "," + std::to_string(c.to.y));
        EXPECT_NEAR(Math::getAngle(P{0, 0}, c.to), c.angle, 1e-3);
    }
    // The same direction gives 0 from getAngle but 90 here, so the two functions are not
    // interchangeable.
    EXPECT_NEAR(Math::getRotation(P{0, 0}, P{1, 0}), 90.f, 1e-4);
    EXPECT_NEAR(Math::sin_d(90.f), 1.f, 1e-6);
    EXPECT_NEAR(Math::cos_d(180.f), -1.f, 1e-6);
}

TEST(MD5Digest, Rfc1321Vectors) {
    // The lengths matter as well as the text. MD5 works on 64-byte blocks and appends at least 9
    // bytes of padding and length, so the 62-character input spills into a second block, and the
    // 80-character one already crosses the boundary.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [in, hex] : vectors) {
        SCOPED_TRACE(in);
        EXPECT_EQ(MD5(in).toString(), hex);
        // Fed byte by byte, and through a stream in chunks.
        MD5 bytewise;
        // One-byte updates force partial blocks to be buffered between calls, so the digest must
        // not depend on how the input is cut up.
        for (char c : in) bytewise.update(&c, 1);
        EXPECT_EQ(bytewise.toString(), hex);
        std::istringstream is(in);
        EXPECT_EQ(MD5(is).toString(), hex);
    }
    MD5 m("abc");
    EXPECT_EQ(m.toString(), m.toString());  // finishing twice changes nothing
    // Without the reset the next update would not start from an empty message; the expected digest
    // is that of "a" alone.
    m.reset();
    m.update("a");
    EXPECT_EQ(m.toString(), "0cc175b9c0f1b6a831c399e269772661");
    // 5000 bytes are 78 full blocks plus 8 bytes, enough to exercise repeated reads and a short
    // tail.
    std::string big(5000, 'x');
    std::istringstream bs(big);
    EXPECT_EQ(MD5(bs).toString(), MD5(big).toString());
}

TEST(GlobleConfigTest, DefaultsAndPathFormats) {
    auto& c = fw::GlobleConfig::getInstance();
    // The configuration is a singleton, so the test resets it on entry and again at the end, after
    // changing the design size.
    c.resetToDefaults();
    EXPECT_EQ(c.designSize.width, 854.f);
    EXPECT_EQ(c.designSize.height, 480.f);
    EXPECT_EQ(c.designCenter.x, 427.f);
    EXPECT_EQ(c.designCenter.y, 240.f);
    EXPECT_FALSE(c.usePackedImages);
    EXPECT_EQ(c.clipFrameTimeUnit, 1.0f);
    EXPECT_EQ(c.getAnimationImagePath("a"), "vfs/a");
    EXPECT_EQ(c.getAnimationDataPath("a"), "ANIMATION/a.actor");
    EXPECT_EQ(c.getAnimationDataPath(""), "ANIMATION/.actor");
    EXPECT_EQ(c.getSpineAnimationDataPath("a"), "ANIMATION/a.sp");
    EXPECT_EQ(c.getSceneDataPath("a"), "Scene/a.sc");
    EXPECT_EQ(c.getSpineJsonDataPath("a"), "EFFECT/a.json");
    EXPECT_EQ(c.getSpineAtlasDataPath("a"), "EFFECT/a.atlas");
    EXPECT_EQ(c.getSceneDataPath("%s%n"), "Scene/%s%n.sc");  // a name is never a format
    // A name this long would expose truncation by a fixed-size path buffer.
    std::string longName(600, 'n');
    EXPECT_EQ(c.getAnimationImagePath(longName), "vfs/" + longName);
    // Setting the size must also refresh the derived centre: 720 / 2 = 360 and 1280 / 2 = 640.
    c.setDesignSize(720, 1280);
    EXPECT_EQ(c.designCenter.x, 360.f);
    EXPECT_EQ(c.designCenter.y, 640.f);
    c.resetToDefaults();
}

}  // namespace

TEST(Tools, TheOneSplitterInEachMode) {
    using T = fw::Tools;
    // Joining starts at index 1 to skip the seeded element. If splitInto cleared the vector, the
    // first real piece would go missing from the result. The brackets make empty pieces visible:
    // "[]" is one empty piece, "" is none.
    auto run = [](const std::string& s, const std::string& seps, T::SplitAt at, T::SplitEmpty e) {
        std::vector<std::string> out{"kept"};  // appends
        T::splitInto(s, seps, at, e, out);
        std::string joined;
        for (size_t i = 1; i < out.size(); ++i) joined += "[" + out[i] + "]";
        return joined;
    };
    const auto any = T::SplitAt::AnyChar, text = T::SplitAt::Text;
    const auto keep = T::SplitEmpty::Keep, drop = T::SplitEmpty::Drop, butLast = T::SplitEmpty::KeepButLast;
    // The rows vary one mode at a time. KeepButLast loses the empty piece after the final
    // separator but keeps the earlier ones, so "x|" gives only "[x]". In Text mode the whole
    // string "::" is the separator, so the single colon in "a::b:" stays in the last piece.
    struct Case {
        std::string s, seps;
        T::SplitAt at;
        T::SplitEmpty empty;
        std::string expect;
    } cases[] = {
        {",a,,b,", ",", any, keep, "[][a][][b][]"},
        {",a,,b,", ",", any, drop, "[a][b]"},
        {",a,,b,", ",", any, butLast, "[][a][][b]"},
        {"", ",", any, keep, "[]"},
        {"", ",", any, drop, ""},
        {"", ",", any, butLast, ""},
        {"a;b,c", ",;", any, keep, "[a][b][c]"},
        {"a::b:", "::", text, drop, "[a][b:]"},
        {"abc", "", any, keep, "[abc]"},
        {"", "", any, drop, ""},
        {"", "", any, keep, "[]"},
        {"x|", "|", any, butLast, "[x]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.s, c.seps, c.at, c.empty), c.expect) << c.s << " / " << c.seps;
}
