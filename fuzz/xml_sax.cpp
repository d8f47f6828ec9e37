// Fuzzes the event XML reader (rich text markup, name lists).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/xml/SaxParser.h"

namespace {
// Tracks how many elements are open and adds up the sizes of what the parser reports, which reads
// every string handed over.
class Sink : public engine::SaxDelegate {
public:
    void startElement(const std::string& name, const engine::XmlAttributes& attrs) override {
        depth++;
        n += name.size() + attrs.size();
    }
    void endElement(const std::string&) override { depth--; }
    void textHandler(const std::string& text) override { n += text.size(); }
    int depth = 0;
    size_t n = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    Sink sink;
    engine::SaxParser parser(&sink);
    // Only an accepted text must balance: "<a><b></b></a>" takes depth through 1, 2, 1 and back to
    // 0. A refused one may stop with elements still open, so its depth is not checked.
    if (parser.parse(reinterpret_cast<const char*>(data), size) && sink.depth != 0) __builtin_trap();
    return 0;
}
