/*
 * Tests the binary input stream three ways: fixed byte tables, round trips through the output
 * stream, and refusals by the writer. Each table case builds a fresh stream over its own bytes,
 * runs a check on it and then compares the cursor and the failure flag with what is expected.
 * Values are read in the order they were written, since nothing in the data marks their types. The
 * file round trip also relies on the shared FileUtils search paths, which it sets and resets
 * itself.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "OutputStream.h"
#include "qelCore/base/InputStream.h"
#include "engine/platform/FileUtils.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// One table row: the check does the reads, then the test loop examines the state the stream is
// left in. The name appears in the trace of a failing case.
struct ReadCase {
    const char* name;
    Bytes bytes;
    std::function<void(fw::InputStream&)> check;
    // Expected cursor position after the check, so backward skips lower it and failed reads count
    // too.
    uint64_t consumed;
};

TEST(InputStream, ByteVectors) {
    // In the JFloat rows the first byte is a count of decimal places and the next four a
    // big-endian signed integer: 02 with 0x04D2 is 1234 / 100 = 12.34, and 03 with 0xFFFFFA24 is
    // -1500 / 1000 = -1.5. The native Int32 row expects 1 from 01 00 00 00, which holds on a
    // little-endian machine.
    const std::vector<ReadCase> cases = {
        {"bool 2 is false", {2}, [](fw::InputStream& s) { EXPECT_FALSE(s.ReadBool()); }, 1},
        {"bool 1 is true", {1}, [](fw::InputStream& s) { EXPECT_TRUE(s.ReadBool()); }, 1},
        {"JInt16 FF FE", {0xFF, 0xFE}, [](fw::InputStream& s) { EXPECT_EQ(s.ReadJInt16(), -2); }, 2},
        {"JUInt16 FF FE", {0xFF, 0xFE}, [](fw::InputStream& s) { EXPECT_EQ(s.ReadJUInt16(), 65534); }, 2},
        {"JUInt32 ARGB", {0x80, 0x11, 0x22, 0x33},
         [](fw::InputStream& s) { EXPECT_EQ(s.ReadJUInt32(), 0x80112233u); }, 4},
        {"JInt64", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD},
         [](fw::InputStream& s) { EXPECT_EQ(s.ReadJInt64(), -3); }, 8},
        {"native Int32", {0x01, 0x00, 0x00, 0x00}, [](fw::InputStream& s) { EXPECT_EQ(s.ReadInt32(), 1); }, 4},
        {"JFloat 12.34", {0x02, 0x00, 0x00, 0x04, 0xD2},
         [](fw::InputStream& s) { EXPECT_FLOAT_EQ(s.ReadJFloat(), 12.34f); }, 5},
        {"JFloat -1.5", {0x03, 0xFF, 0xFF, 0xFA, 0x24},
         [](fw::InputStream& s) { EXPECT_FLOAT_EQ(s.ReadJFloat(), -1.5f); }, 5},
        {"JFloat scale 0", {0x00, 0x00, 0x00, 0x00, 0x07},
         [](fw::InputStream& s) { EXPECT_FLOAT_EQ(s.ReadJFloat(), 7.0f); }, 5},
        {"empty string", {0x00, 0x00}, [](fw::InputStream& s) { EXPECT_EQ(s.ReadStringUTF8(), ""); }, 2},
        {"string with zero byte", {0x00, 0x03, 0x41, 0x00, 0x42},
         [](fw::InputStream& s) { EXPECT_EQ(s.ReadStringUTF8(), std::string("A\0B", 3)); }, 5},
        {"masked empty", {0x00, 0x00, 0x11, 0x22},
         [](fw::InputStream& s) { EXPECT_EQ(s.ReadEncryptStringUTF8(), ""); }, 4},
        {"masked ab", {0x00, 0x02, 0x77, 0x20, 0x41, 0x42},
         [](fw::InputStream& s) { EXPECT_EQ(s.ReadEncryptStringUTF8(), "ab"); }, 6},
        {"array2 int16", {0x00, 0x02, 0x00, 0x01, 0x00, 0x05, 0x00, 0x00},
         [](fw::InputStream& s) {
             // A row count of 2, then each row with its own count: 00 01 00 05 is one value, 00 00
             // is none, giving 2 + 4 + 2 = 8 bytes.
             auto rows = s.ReadArray2Int16();
             ASSERT_EQ(rows.size(), 2u);
             EXPECT_EQ(rows[0], std::vector<int16_t>{5});
             EXPECT_TRUE(rows[1].empty());
         },
         8},
        {"array1 int32", {0x00, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00},
         [](fw::InputStream& s) { EXPECT_EQ(s.ReadArray1Int32(), (std::vector<int32_t>{-1, 256})); }, 10},
        {"skip back rereads", {0x12, 0x34},
         [](fw::InputStream& s) {
             EXPECT_EQ(s.ReadJInt16(), 0x1234);
             s.Skip(-2);
             EXPECT_EQ(s.ReadJInt16(), 0x1234);
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is declared before the stream so that it outlives it.
        Bytes buf = c.bytes;
        fw::InputStream s(buf.data(), buf.size());
        c.check(s);
        EXPECT_EQ(s.tell(), c.consumed);
        EXPECT_FALSE(s.failed());
        EXPECT_TRUE(s.invalid());  // a caller's buffer is not owned data
    }
}

TEST(InputStream, ReadsPastTheEndAreBoundedAndSticky) {
    // A short read normally ends at the end of the data, but a length with its top bit set stops
    // right after its two bytes. A count of 0x7FFF with two bytes left still yields the one int16
    // that is there.
    const std::vector<ReadCase> cases = {
        {"int32 from 3 bytes", {1, 2, 3}, [](fw::InputStream& s) { EXPECT_EQ(s.ReadJInt32(), 0); }, 3},
        {"string longer than data", {0x00, 0x10, 0x41},
         [](fw::InputStream& s) { EXPECT_EQ(s.ReadStringUTF8(), ""); }, 3},
        {"length with top bit", {0x80, 0x00, 0x41}, [](fw::InputStream& s) { EXPECT_EQ(s.ReadStringUTF8(), ""); }, 2},
        {"array count beyond data", {0x7F, 0xFF, 0x00, 0x01},
         [](fw::InputStream& s) { EXPECT_EQ(s.ReadArray1Int16(), std::vector<int16_t>{1}); }, 4},
        {"huge row count", {0x7F, 0xFF, 0x00, 0x00},
         [](fw::InputStream& s) { EXPECT_LE(s.ReadArray2Int32().size(), 2u); }, 4},
        {"masked truncated", {0x00, 0x05, 0x00, 0x01, 0x41},
         [](fw::InputStream& s) { EXPECT_EQ(s.ReadEncryptStringUTF8(), ""); }, 5},
        {"skip past end", {1, 2}, [](fw::InputStream& s) { s.Skip(5); }, 2},
        {"skip before start", {1, 2}, [](fw::InputStream& s) { s.Skip(-1); }, 0},
        {"read zero-fills", {9},
         [](fw::InputStream& s) {
             // Filled with 7 so that the zeros below can only come from the read.
             unsigned char out[3] = {7, 7, 7};
             s.read(out, 3);
             EXPECT_EQ(out[0], 9);
             EXPECT_EQ(out[1], 0);
             EXPECT_EQ(out[2], 0);
         },
         1},
        {"empty buffer", {}, [](fw::InputStream& s) { EXPECT_EQ(s.ReadUInt8(), 0); }, 0},
        // A failed read leaves the cursor at the end: moving back from there reads the last bytes again.
        {"skip back after reads past the end", {1, 2, 3},
         [](fw::InputStream& s) {
             EXPECT_EQ(s.ReadJInt32(), 0);
             EXPECT_EQ(s.ReadJInt64(), 0);
             EXPECT_EQ(s.remaining(), 0u);
             // From the end at 3 back to 1, so the next two bytes are 02 03.
             s.Skip(-2);
             EXPECT_EQ(s.ReadJInt16(), 0x0203);
             s.Skip(-1);
             unsigned char last = 0;
             s.read(&last, 1);
             EXPECT_EQ(last, 3);
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buf = c.bytes;
        fw::InputStream s(buf.empty() ? nullptr : buf.data(), buf.size());
        c.check(s);
        EXPECT_TRUE(s.failed());
        EXPECT_EQ(s.tell(), c.consumed);
        // A case that stopped earlier, such as the skip before the start, still has bytes that
        // this read could return.
        if (s.tell() == buf.size()) {
            EXPECT_EQ(s.ReadJInt16(), 0);  // stays at the end
        }
        EXPECT_TRUE(s.failed());                                   // and stays failed
    }
}

TEST(InputStream, OpensFilesThroughFileUtilsAndRoundTripsTheWriter) {
    gdtest::TempDir tmp;
    auto& fu = engine::FileUtils::getInstance();
    // FileUtils is shared, so paths left by another test must not be searched first.
    fu.reset();
    fu.addSearchPath(tmp.path());

    tools::OutputStream out;
    out.WriteBool(true);
    out.WriteJInt16(-2);
    out.WriteJUInt32(0xFF00FF00u);
    out.WriteJInt64(-1234567890123LL);
    ASSERT_TRUE(out.WriteJFloat(12.34f));
    ASSERT_TRUE(out.WriteJFloat(-0.125f));
    ASSERT_TRUE(out.WriteStringUTF8("héllo"));
    ASSERT_TRUE(out.WriteEncryptStringUTF8("secret", 0x5A));
    // The empty middle row checks that a zero count does not shift the rows after it.
    ASSERT_TRUE(out.WriteArray2Int32({{1, 2}, {}, {-3}}));
    out.WriteInt32(77);
    ASSERT_TRUE(out.saveToFile(tmp.file("data/x.bin")));

    fw::InputStream in("data/x.bin");
    ASSERT_TRUE(in.valid());
    EXPECT_TRUE(in.ReadBool());
    EXPECT_EQ(in.ReadJInt16(), -2);
    EXPECT_EQ(in.ReadJUInt32(), 0xFF00FF00u);
    EXPECT_EQ(in.ReadJInt64(), -1234567890123LL);
    // Compared exactly, not within a tolerance: the decimal form must give back the same float.
    EXPECT_EQ(in.ReadJFloat(), 12.34f);
    EXPECT_EQ(in.ReadJFloat(), -0.125f);
    EXPECT_EQ(in.ReadStringUTF8(), "héllo");
    EXPECT_EQ(in.ReadEncryptStringUTF8(), "secret");
    EXPECT_EQ(in.ReadArray2Int32(), (std::vector<std::vector<int32_t>>{{1, 2}, {}, {-3}}));
    EXPECT_EQ(in.ReadInt32(), 77);
    // Nothing left over means each read took exactly the bytes its write produced.
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_FALSE(in.failed());
    in.reset();
    EXPECT_TRUE(in.ReadBool());

    fw::InputStream missing("data/none.bin");
    EXPECT_TRUE(missing.invalid());
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_EQ(missing.ReadJInt32(), 0);
    // Drops the search path before the temporary directory goes away.
    fu.reset();
}

TEST(InputStream, BlockReadMatchesValueReadsAndStopsAtTheEnd) {
    tools::OutputStream out;
    for (int32_t v : {1, -2, 0x7FFFFFFF, INT32_MIN, 0x01020304}) out.WriteJInt32(v);
    out.WriteUInt8(0xAB);  // a stray byte: not a whole value
    Bytes buf = out.bytes();
    fw::InputStream s(buf.data(), buf.size());
    // Nonzero filler shows which elements the block reads overwrite.
    int32_t got[7] = {9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(s.ReadJInt32Block(got, 3), 3u);
    EXPECT_FALSE(s.failed());
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[1], -2);
    EXPECT_EQ(got[2], 0x7FFFFFFF);
    // 21 bytes less the 12 already read leaves 9: two whole values and the stray byte. The two
    // missing values are set to 0, and the stray byte is used up as well.
    EXPECT_EQ(s.ReadJInt32Block(got + 3, 4), 2u);
    EXPECT_EQ(got[3], INT32_MIN);
    EXPECT_EQ(got[4], 0x01020304);
    EXPECT_EQ(got[5], 0);
    EXPECT_EQ(got[6], 0);
    EXPECT_TRUE(s.failed());
    EXPECT_EQ(s.remaining(), 0u);
}

TEST(OutputStream, RefusesWhatTheReaderCannotHold) {
    tools::OutputStream out;
    // 40000 is above 32767, the largest length whose top bit is clear.
    EXPECT_FALSE(out.WriteStringUTF8(std::string(40000, 'x')));
    EXPECT_FALSE(out.WriteArray1Int16(std::vector<int16_t>(40000)));
    EXPECT_FALSE(out.WriteJFloat(NAN));
    // A refused write must add nothing, not even its length prefix, or later values would be
    // misread.
    EXPECT_EQ(out.size(), 0u);
}

}  // namespace
