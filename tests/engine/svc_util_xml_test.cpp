/*
 * Exercises the Base64 codec, the capped inflater and the SAX parser, each from memory and without
 * a shared fixture. Test streams are packed on the spot with zlib, and parser callbacks are
 * flattened into one string, so a single comparison covers the order, nesting and splitting of
 * events. Failure cases check both the returned false and what the call leaves behind: an emptied
 * output buffer, or no events and an error text.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/util/Base64.h"
#include "engine/util/Inflate.h"
#include "engine/xml/SaxParser.h"

namespace {

engine::Bytes bytesOf(const std::string& s) { return engine::Bytes(s.begin(), s.end()); }

TEST(Base64, DecodesTheStandardVectorsAndSkipsWhiteSpace) {
    // Padding may be left off: Zm9vYg gives the same foob as Zm9vYg==.
    struct Case {
        const char* text;
        const char* plain;
    } cases[] = {
        {"", ""},           {"Zg==", "f"},        {"Zm8=", "fo"},         {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"}, {"Zm9vYmE=", "fooba"}, {"Zm9vYmFy", "foobar"}, {"Zm9vYg", "foob"},
        {"\n   Zm9v\r\n\tYmFy  \n", "foobar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        engine::Bytes out;
        ASSERT_TRUE(engine::base64Decode(c.text, out));
        EXPECT_EQ(std::string(out.begin(), out.end()), c.plain);
    }
    // 256 bytes are 85 groups of three and one byte over, so the round trip covers each byte value
    // and a short last group.
    engine::Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
    engine::Bytes back;
    ASSERT_TRUE(engine::base64Decode(engine::base64Encode(all), back));
    EXPECT_EQ(back, all);
}

TEST(Base64, RejectsMalformedText) {
    // One character left over, as in Z or Zm9vY, carries only 6 bits and cannot make a byte. The
    // others have a foreign character, data after padding, or padding that does not fit.
    for (const char* bad : {"Z", "Zm9vY", "Zm9v!", "Zg==Zg==", "Zm=9", "Zg===", "===="}) {
        SCOPED_TRACE(bad);
        // Filled beforehand, so the check for empty proves that a failed decode clears the buffer.
        engine::Bytes out{1, 2, 3};
        EXPECT_FALSE(engine::base64Decode(bad, out));
        EXPECT_TRUE(out.empty());
    }
}

// windowBits also picks the wrapper: 15 writes a zlib header, 31 (15 + 16) a gzip one, and -15 a
// raw stream with neither header nor checksum.
engine::Bytes compress(const engine::Bytes& in, int windowBits) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // The bound is the worst case for these settings, so one Z_FINISH call can take in the whole
    // input.
    engine::Bytes out(deflateBound(&zs, in.size()) + 64);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

TEST(Inflate, InflatesZlibGzipAndRawWithinTheCap) {
    engine::Bytes plain;
    // i * 31 alone repeats every 256 bytes; the xor changes the pattern every 128, so misplaced
    // blocks show up.
    for (int i = 0; i < 100000; ++i) plain.push_back(static_cast<uint8_t>((i * 31) ^ (i >> 7)));
    struct Case {
        int windowBits;
        engine::InflateFormat format;
    } cases[] = {{15, engine::InflateFormat::Zlib},
                 {15, engine::InflateFormat::Auto},
                 {31, engine::InflateFormat::Gzip},
                 {31, engine::InflateFormat::Auto},
                 {-15, engine::InflateFormat::Raw}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowBits);
        engine::Bytes packed = compress(plain, c.windowBits);
        engine::Bytes out;
        ASSERT_TRUE(engine::inflateBytes(packed, out, plain.size(), c.format));  // exactly at the cap
        EXPECT_EQ(out, plain);
        // One byte under the need must fail, and must also drop the full result that out still
        // holds from the call above.
        EXPECT_FALSE(engine::inflateBytes(packed, out, plain.size() - 1, c.format));
        EXPECT_TRUE(out.empty());
    }
}

TEST(Inflate, RejectsTruncatedAndCorruptStreams) {
    engine::Bytes packed = compress(bytesOf(std::string(5000, 'a') + "tail"), 15);
    engine::Bytes out;
    engine::Bytes truncated(packed.begin(), packed.begin() + packed.size() / 2);
    EXPECT_FALSE(engine::inflateBytes(truncated, out, 1 << 20));
    engine::Bytes corrupt = packed;
    // The checksum is the last four bytes, so the packed data itself stays intact and only the
    // final comparison can fail.
    corrupt[corrupt.size() - 2] ^= 0xFF;  // adler-32 check
    EXPECT_FALSE(engine::inflateBytes(corrupt, out, 1 << 20));
    EXPECT_FALSE(engine::inflateBytes(bytesOf("not compressed at all"), out, 1 << 20));
    EXPECT_FALSE(engine::inflateBytes(nullptr, 0, out, 1 << 20));
}

// Brackets mark each text callback separately, which makes visible where the parser splits or
// joins text.
class Recorder : public engine::SaxDelegate {
public:
    void startElement(const std::string& name, const engine::XmlAttributes& attrs) override {
        log += "<" + name;
        for (const auto& [k, v] : attrs) log += " " + k + "=" + v;
        log += ">";
    }
    void endElement(const std::string& name) override { log += "</" + name + ">"; }
    void textHandler(const std::string& text) override { log += "[" + text + "]"; }
    std::string log;
};

TEST(SaxParser, ReportsElementsAttributesInOrderAndTextWithEntities) {
    Recorder rec;
    engine::SaxParser parser(&rec);
    ASSERT_TRUE(parser.parse("<font face=\"a b\" size=\"24\" color=\"#ff0000\">Hi <b>bold <i>both</i></b>"
                             "<br/> &amp; &lt;x&gt;<![CDATA[<raw>]]><img src=\"p.png\"/>  end</font>"));
    // Entities are joined with the text around them, while CDATA arrives as its own piece. A
    // self-closed element reports both a start and an end, and blanks are kept.
    EXPECT_EQ(rec.log,
              "<font face=a b size=24 color=#ff0000>[Hi ]<b>[bold ]<i>[both]</i></b><br></br>[ & <x>]"
              "[<raw>]<img src=p.png></img>[  end]</font>");
    engine::XmlAttributes a;
    a.add("src", "x.png");
    EXPECT_EQ(a.get("src"), "x.png");
    EXPECT_EQ(a.get("height", "-1"), "-1");
    EXPECT_EQ(a.find("width"), nullptr);
}

TEST(SaxParser, MalformedDocumentsReportAnErrorAndNoEvents) {
    for (const char* bad : {"<a><b></a>", "<a>", "", "text only", "<a x=\"1\" x=\"2\"/>", "<a></a><b></b>"}) {
        SCOPED_TRACE(bad);
        Recorder rec;
        engine::SaxParser parser(&rec);
        EXPECT_FALSE(parser.parse(bad));
        // In the first case two valid start tags precede the mismatch, so events may not reach the
        // delegate before the whole document has proved well-formed.
        EXPECT_EQ(rec.log, "");
        EXPECT_FALSE(parser.lastError().empty());
    }
    // Without a delegate even a well-formed document returns false.
    engine::SaxParser noDelegate;
    EXPECT_FALSE(noDelegate.parse("<a/>"));
    Recorder rec;
    engine::SaxParser fileParser(&rec);
    EXPECT_FALSE(fileParser.parseFile("/nonexistent/dir/file.xml"));
}

}  // namespace
