// The one integer reader: what each form takes around the number, the bounds, and digits beyond any width.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/base/ParseInt.h"

namespace {

using namespace engine;

// Drives two readers through tables of text. parseInt accepts or refuses a text as a whole, with
// form flags that allow blanks or other text around the number and bounds that are inclusive at
// both ends. leadingInt reports no failure: it reads the number the text starts with, gives 0 when
// there is none and clamps to its bounds.
TEST(ParseInt, FormsBoundsAndOverflow) {
    struct Case {
        const char* text;
        long long lo, hi;
        unsigned form;
        bool ok;
        long long value;
    } cases[] = {
        {"42", 0, 100, kIntExact, true, 42},
        {"-42", -100, 100, kIntExact, true, -42},
        {"+42", -100, 100, kIntExact, true, 42},
        {"+42", -100, 100, kIntNoPlus, false, 0},
        {"007", 0, 100, kIntExact, true, 7},
        {"-0", 0, 100, kIntExact, true, 0},
        {"", 0, 100, kIntExact, false, 0},
        {"-", -100, 100, kIntExact, false, 0},
        {"+", -100, 100, kIntExact, false, 0},
        {" 42", 0, 100, kIntExact, false, 0},
        {" \t42", 0, 100, kIntBlanksBefore, true, 42},
        {"42 ", 0, 100, kIntExact, false, 0},
        {"42 \t", 0, 100, kIntBlanksAfter, true, 42},
        {"42x", 0, 100, kIntBlanksAfter, false, 0},
        {"42x", 0, 100, kIntAnythingAfter, true, 42},
        {"x42", 0, 100, kIntLikeC, false, 0},
        {"- 4", -100, 100, kIntLikeC, false, 0},
        {"4 2", 0, 100, kIntExact, false, 0},
        {"101", 0, 100, kIntExact, false, 0},
        {"-1", 0, 100, kIntExact, false, 0},
        {"100", 0, 100, kIntExact, true, 100},
        {"2147483647", INT_MIN, INT_MAX, kIntExact, true, INT_MAX},
        {"2147483648", INT_MIN, INT_MAX, kIntExact, false, 0},
        {"-2147483648", INT_MIN, INT_MAX, kIntExact, true, INT_MIN},
        {"-2147483649", INT_MIN, INT_MAX, kIntExact, false, 0},
        {"9223372036854775807", LLONG_MIN, LLONG_MAX, kIntExact, true, LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN, LLONG_MAX, kIntExact, true, LLONG_MIN},
        // More digits than any integer holds: refused, never wrapped around into the bounds.
        {"18446744073709551626", LLONG_MIN, LLONG_MAX, kIntExact, false, 0},
        {"-9223372036854775809", LLONG_MIN, LLONG_MAX, kIntExact, false, 0},
        {"1000000000000000000000000000042", 0, 100, kIntExact, false, 0},
    };
    // The row 18446744073709551626 is 2 to the 64th plus 10, so arithmetic that wrapped at 64 bits
    // would read it as 10 and accept it.
    for (const Case& c : cases) {
        // No row expects -7, so finding it after the call proves that a refusal wrote nothing, not
        // even a 0.
        long long v = -7;
        EXPECT_EQ(parseInt(c.text, v, c.lo, c.hi, c.form), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(v, c.ok ? c.value : -7) << '"' << c.text << "\": a refusal leaves the result alone";
    }
    // With no bounds given, the result's type sets the range: int16_t takes -32768 and refuses
    // 32768.
    int16_t s = 0;
    EXPECT_TRUE(parseInt("-32768", s));
    EXPECT_EQ(s, -32768);
    EXPECT_FALSE(parseInt("32768", s));
    uint32_t u = 0;
    EXPECT_TRUE(parseInt("4294967295", u));
    EXPECT_EQ(u, 4294967295u);
    // A plain conversion to uint32_t would turn -1 into 4294967295, so the sign has to be refused.
    EXPECT_FALSE(parseInt("-1", u));
}

TEST(ParseInt, LeadingIntReadsLikeTheCLibraryAndSaturates) {
    struct Case {
        const char* text;
        long long value;
    } cases[] = {{"", 0},
                 {"abc", 0},
                 {"  -12abc", -12},
                 {"+7 ", 7},
                 {"\n\t 3.9", 3},
                 {"-", 0},
                 {"99999999999", INT_MAX},
                 {"-99999999999", INT_MIN},
                 {"2147483647", INT_MAX},
                 {"-2147483648", INT_MIN},
                 {"123456789012345678901234567890", INT_MAX}};
    // The default bounds are those of int, so 99999999999 gives INT_MAX, while "3.9" stops at the
    // point and gives 3.
    for (const Case& c : cases) EXPECT_EQ(leadingInt(c.text), c.value) << '"' << c.text << '"';
    // Wider bounds let through unchanged the value that was clamped above; a text beyond even
    // these stops at the nearer bound.
    EXPECT_EQ(leadingInt("99999999999", LLONG_MIN, LLONG_MAX), 99999999999ll);
    EXPECT_EQ(leadingInt("-99999999999999999999", LLONG_MIN, LLONG_MAX), LLONG_MIN);
}

}  // namespace
