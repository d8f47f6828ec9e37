// The rich-text markup parser and the row layout from arbitrary text: the first byte picks the wrap mode
// and the width, the rest is the markup.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "qelCore/ui/richtext/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    const std::string markup(reinterpret_cast<const char*>(data) + 1, size - 1);
    engine::ValueMap d;
    d[fw::RichText::KEY_FONT_FACE] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    d[fw::RichText::KEY_FONT_SIZE] = 10.f;
    d[fw::RichText::KEY_WRAP_MODE] = int(data[0] & 1);
    if (fw::RichText* r = fw::RichText::createWithXML(markup, d)) {
        r->setContentSize(engine::Size(float(data[0] >> 1), 100));
        r->formatText();
        if (r->getRenderRowCount() < 0 || r->getRealSize().width < 0) __builtin_trap();
        r->ignoreContentAdaptWithSize(true);
        r->formatText();
    }
    engine::AutoreleasePool::current().clear();
    return 0;
}
